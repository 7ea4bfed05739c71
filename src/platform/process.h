// Program lifetime: terminal set-up, the ways out, signals.
#pragma once

// Puts the terminal in key mode and installs the signal handlers, after
// open_standard_streams. Called once.
void platform_start();

// For the commands: the standard streams held open and the same handling of
// terminating signals and the file-size limit as platform_start, the
// terminal left alone (no modes, no stop or resize handling, no codes).
void platform_start_for_commands();

// Opens /dev/null on any of standard input, output and error that is closed,
// so that no file opened later takes its number. The first thing the
// program does, interactive or not.
void open_standard_streams();

// Ends the program with `code`: every file closed, the terminal restored.
[[noreturn]] void end_program(int code);

// Acts on a terminating signal received since the last call: files closed,
// terminal restored, the program ended by that signal. Called at every wait
// and between report rows, so a signal never cuts a row in half.
void check_signals();
