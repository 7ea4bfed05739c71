// Start-up: clock-year check, loading the almanac and the site, then the menu.
#pragma once
#include <cstdint>

#include "platform/text_file.h"

// Runs the whole program; returns only through end_program.
[[noreturn]] void run_program();

// The PC year the program supports, both ends included.
inline constexpr int kFirstPcYear = 1999;
inline constexpr int kLastPcYear = 2036;

// Start-up's refusal of a PC year outside them, one line each; the commands
// give the first two as their failure line.
inline constexpr const char* kYearRefusal[3] = {
    "PC Yr has been found to be out of the range the program works.",
    "Program only works when PC Yr > 1998 and < 2037.",
    "Maybe your PC clock is wrong, or its time to RETIRE this Program.",
};

// Year of the PC clock, read once by start-up; the almanac's weeks resolve with it.
extern int16_t pc_year;

// Start-up steps before the menu: year check, almanac, site. Ends the
// program on any input it cannot use.
void start_up();
// Loads the almanac from an open file with pc_year (the magenta loading
// notes); ends the program through end_with_failure when the reader fails.
void load_almanac(TextFile* file);
