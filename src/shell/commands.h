// The commands for scripts: what gpsalm does when started with arguments.
//
// Results go to standard output and nothing else does; the readers' notes and
// the reports' per-satellite notes and warnings go to standard error, line by
// line; a failure is one line on standard error. A command never waits for a
// key, never touches the terminal's modes and writes no escape codes.
#pragma once
#include <string>

#include "common/failure.h"

// Runs the command argv names and gives the program's exit code: 0 done, 1
// an input the interactive program refuses, an input that ended at damage
// (after the output from the text before it) or a report file that cannot
// be written, 2 a bad argument. A command line of input options alone
// (-C DIR, --almanac, --site, --sp3) starts the interactive program on
// them instead, which returns only through end_program.
int run_command_line(int argc, const char* const* argv);

// A message as the screens show it, on one line: its lines trimmed, the
// empty ones dropped, the others joined by "; ", control characters in them
// shown as '?' (screen_text).
std::string one_line_message(const std::string& message);

// The line a command writes for a failure: "gpsalm: FILE: message", the file
// under `directory` when one was given with -C; the names shown as the
// screen shows file text, so the line stays one line.
std::string failure_line(const Failure& failure, const std::string& directory);
