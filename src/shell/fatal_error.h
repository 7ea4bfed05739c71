// The ways the program stops on an input or a report file it cannot use.
#pragma once

#include "common/failure.h"

// Clears the screen, shows the heading and `message` (never used as a
// format), closes every file, waits for one key and ends with exit code 1.
[[noreturn]] void fatal_error(const char* message);

// Shows what a reader or report gave back as the interactive program does
// (the fatal-error screen; the red corrupted-almanac message; the bell and
// the report-file message) and ends the program with exit code 1.
[[noreturn]] void end_with_failure(const Failure& failure);

// end_with_failure when there is a failure; otherwise nothing.
inline void stop_on_failure(const Failure& failure) {
  if (failed(failure)) end_with_failure(failure);
}
