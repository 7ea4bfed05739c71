// Start-up: clock-year check, loading the almanac and the site, then the menu.
#pragma once
#include "platform/text_file.h"

// Runs the whole program; returns only through end_program.
[[noreturn]] void run_program();

// The PC year the program supports, both ends included.
inline constexpr int kFirstPcYear = 1999;
inline constexpr int kLastPcYear = 2036;

// Start-up steps before the menu: year check, almanac, site.
void start_up();
// Loads ALMANAC.TXT from an open file into the almanac table (steps with the
// magenta loading notes); ends the program when it holds no record.
void load_almanac(TextFile* file);
