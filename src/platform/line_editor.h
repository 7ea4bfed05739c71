// Editing of the one line the program asks for (the PRN answer): the
// terminal's own erase, kill and word-erase characters, done by the program
// so that it knows what was typed and can draw it again. A pure function of
// the keys, no terminal.
#pragma once
#include <cstddef>
#include <string>

struct LineEditKeys {
  int erase;        // VERASE; backspace and DEL erase as well
  int kill;         // VKILL: erases the whole answer
  int word_erase;   // VWERASE
  int end_of_file;  // VEOF: ends the answer as it stands, as end of input
  int reprint;      // VREPRINT: draws the answer again
};

enum class LineEdit {
  editing,
  done,         // Enter
  escape,       // ESC: the answer is abandoned, `line` emptied
  end_of_file,  // the end-of-file character: the answer ends as it stands
  redraw,
};

// Applies one key (a byte, or a decoded special key) to `line`, which holds
// at most `limit` bytes, and appends to *echo what the terminal must show
// for it. Special keys and control characters other than the editing ones
// are ignored; Enter (CR or LF), ESC and the end-of-file character end the
// answer, each its own way (ESC with nothing echoed). Erasing takes whole
// UTF-8 characters.
LineEdit edit_line(std::string* line, size_t limit, int key, const LineEditKeys& keys,
                   std::string* echo);
