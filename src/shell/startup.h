// Start-up: clock-year check, loading the almanac and the site, then the menu.
#pragma once
#include <cstdint>

#include "input/session.h"
#include "sky/sky_view.h"

// Runs the whole program on the input files `names` (the fixed names
// unless given), each opened as named from the current folder; returns only
// through end_program.
[[noreturn]] void run_program(const InputNames& names = {});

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

// What start-up gives the menu: the session, and the site's horizon for keys
// 2 and 3 (none without a horizon file).
struct ProgramStart {
  Session session;
  SkyChoices sky;
};

// Start-up steps before the menu: year check, almanac, site (read from
// `names`, kept in the session's inputs), the horizon file when there is one
// (`names.horizon`, or HORIZON.TXT when the folder has one), the warnings
// kept for the main screen (the horizon file's findings after the others).
// Ends the program on any input it cannot use.
ProgramStart start_program(const InputNames& names = {});
// start_program's session.
Session start_up(const InputNames& names = {});
