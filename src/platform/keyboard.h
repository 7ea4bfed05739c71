// The keyboard: keys read one at a time without echo.
#pragma once
#include <cstddef>

inline constexpr int kKeyEscape = 27;
// Function and cursor keys arrive as one key with a code above 255, never ESC.
inline constexpr int kKeySpecial = 256;
// Not a key: the screen is to be drawn again, because the window changed size
// or the program was continued after a stop. Only read_key_or_redraw gives it.
inline constexpr int kKeyRedraw = 1024;

// True when a key press is waiting; at end of input a key always counts as waiting.
bool key_waiting();
// Reads one key, waiting for it; gives ESC at end of input.
int read_key();
// The same, or kKeyRedraw when the screen is to be drawn again first.
int read_key_or_redraw();
// Reads and drops every key already waiting.
void discard_waiting_keys();

// How an answer line ended.
enum class AnswerEnd {
  enter,         // Enter (CR or LF); from a pipe or a file, the line feed
  escape,        // ESC: the answer is abandoned and comes back empty
  end_of_input,  // end of input, or the terminal's end-of-file character: the answer as it stands
};

// Reads one line of standard input into `buffer` without its line break and
// says how it ended. On a terminal the answer is echoed and edited with the
// terminal's erase, kill and word-erase characters; a stop and continue or a
// resize draw the line it stands on (the prompt) again with what was typed so
// far. A longer answer is cut to size - 1 characters and the rest of its line
// is dropped. ESC (alone, not the start of a cursor key; from a pipe, the
// byte) ends it at once, leaving the keys after it for whoever reads next.
AnswerEnd read_answer_line(char* buffer, size_t size);
