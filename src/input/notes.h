// The notes and warnings that readers and reports write while they work: the
// almanac's week note and end-of-file note, a PRN missing from the almanac or
// from the SP3 file, SP3 data that is not valid, a conversion that gave up.
//
// They go to a sink the caller chooses. The default is the platform console,
// in the channels and colours of the interactive screens (console text
// carries its own "\r\n"; standard-output text ends lines with "\n"). A
// command for scripts can send them elsewhere, for example to standard
// error, so that standard output holds only its result.
#pragma once

struct NoteSink {
  // Each may be null: that part of a note is dropped.
  void (*set_colour)(int colour);           // a palette number of platform/console.h
  void (*console)(const char* text);        // text meant for the coloured console
  void (*standard_output)(const char* text);
  void (*bell)();
};

// The platform console: console_set_colour, console_write, stdout_write, console_bell.
NoteSink console_note_sink();
// Makes `sink` the one in force and returns the one it replaces.
NoteSink set_note_sink(const NoteSink& sink);

void note_colour(int colour);
void note_console(const char* text);
void note_console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note_stdout(const char* text);
void note_stdout_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note_bell();
