// The console: coloured text written directly to the terminal, and standard
// output, uncoloured. Both go through one unbuffered path in program order.
//
// On the console a bare line feed only moves one line down (texts carry their
// own carriage returns); on standard output a line feed ends the line.
#pragma once

// Text colours, numbers of the 16-colour text palette. White is drawn in the
// terminal's own foreground colour (SGR 39), readable on light and dark
// backgrounds; the others as ANSI colours.
enum ConsoleColour : int {
  kColourGreen = 2,
  kColourRed = 4,
  kColourMagenta = 5,
  kColourLightCyan = 11,
  kColourYellow = 14,
  kColourWhite = 15,
};

void console_set_colour(int colour);
void console_write(const char* text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_bell();
// Clears the screen and puts the cursor in the top left corner.
void console_clear_screen();
// Clears the line from the cursor to its end.
void console_clear_to_eol();

// Standard output, in the terminal's default colour.
void stdout_write(const char* text);
void stdout_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A frame: what is written between begin and end replaces the screen in one
// write, each line cleared to its end and everything below it cleared, so a
// redraw does not flicker. Stands in place of console_clear_screen. Lines are
// cut at the window's width, never wrapped. On a terminal without cursor
// codes (or into a file) a frame starts on a line of its own instead.
void console_begin_frame();
void console_end_frame();

// The window's size in rows and columns, read afresh; 0 when unknown (not a
// terminal).
struct ConsoleSize {
  int rows;
  int cols;
};
ConsoleSize console_size();

// While on, console and standard-output lines are cut at the window's width
// instead of wrapping into the next line, as in a frame. For screens whose
// lines must keep their places (the menu).
void console_set_line_cut(bool on);
