// The keyboard: keys read one at a time without echo.
#pragma once
#include <cstddef>

inline constexpr int kKeyEscape = 27;
// Function and cursor keys arrive as one key with a code above 255, never ESC.
inline constexpr int kKeySpecial = 256;

// True when a key press is waiting; at end of input a key always counts as waiting.
bool key_waiting();
// Reads one key, waiting for it; gives ESC at end of input.
int read_key();
// Reads and drops every key already waiting.
void discard_waiting_keys();

// Reads one line of standard input (echoed, editable as the terminal allows)
// into `buffer` without its line break. A longer answer is cut to size - 1
// characters and the rest of its line is dropped. End of input gives an empty
// answer.
void read_answer_line(char* buffer, size_t size);
