// What the terminal output path does to text before it is written: a pure
// function of the text and the cursor's column, no terminal.
//
// It keeps track of the column the cursor is in, so that a frame on a
// terminal without cursor codes starts on a line of its own and the program
// can leave the shell's prompt on a line of its own; it cuts lines at the
// window's width when asked; and on a terminal with cursor codes it turns a
// console line feed into a move one line down (ESC D) and clears each line of
// a frame to its end.
#pragma once
#include <cstddef>
#include <string>

struct OutputShape {
  bool cursor_codes = false;  // the terminal takes ANSI cursor codes
  int cut_width = 0;          // text beyond this column is dropped; 0: never
  bool in_frame = false;      // each line is cleared to its end before its line feed
  int column = 0;             // where the cursor is, counted in characters
  bool dropping = false;      // the current character is past the width
};

// Appends to *out what `text` becomes on the terminal, `console` telling
// console text (a line feed moves down only) from standard output (a line
// feed ends the line), and moves shape->column on. UTF-8 counts one column
// per character; a tab moves to the next multiple of 8.
void shape_text(OutputShape* shape, const char* text, bool console, std::string* out);
