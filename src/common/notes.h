// The notes and warnings that readers and reports write while they work: the
// almanac's week note and end-of-file note, a PRN missing from the almanac or
// from the SP3 file, SP3 data that is not valid, a conversion that gave up.
//
// They go to a sink the caller passes in. The interactive screens pass the
// platform console, in the channels and colours of the screens (console text
// carries its own "\r\n"; standard-output text ends lines with "\n"); a
// command for scripts passes one that writes standard error, so that standard
// output holds only its result; key 8 holds each satellite's notes to show
// them in table order.
#pragma once
#include <functional>

struct NoteSink {
  // Each may be empty: that part of a note is dropped.
  std::function<void(int colour)> set_colour;     // a palette number of platform/console.h
  std::function<void(const char* text)> console;  // text meant for the coloured console
  std::function<void(const char* text)> standard_output;
  std::function<void()> bell;
};

// The platform console: console_set_colour, console_write, stdout_write, console_bell.
NoteSink console_note_sink();
// A sink that drops every note.
NoteSink silent_note_sink();

void note_colour(const NoteSink& sink, int colour);
void note_console(const NoteSink& sink, const char* text);
void note_console_printf(const NoteSink& sink, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void note_stdout(const NoteSink& sink, const char* text);
void note_stdout_printf(const NoteSink& sink, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void note_bell(const NoteSink& sink);
