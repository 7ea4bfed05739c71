// The one way the program stops on an input it cannot use.
#pragma once

// Clears the screen, shows the heading and `message` (never used as a
// format), closes every file, waits for one key and ends with exit code 1.
[[noreturn]] void fatal_error(const char* message);
