// Which codes the terminal takes, from its terminfo entry: a pure function of
// the entry's strings, no terminal; and whether it shows UTF-8, from the locale.
#pragma once

// The capabilities by their terminfo names; a string is nullptr when the
// entry lacks it.
struct TerminfoEntry {
  const char* clear;  // clear the screen
  const char* el;     // clear to the end of the line
  const char* ed;     // clear to the end of the screen
  const char* cup;    // move the cursor
  const char* setaf;  // set the foreground colour
  int colors;         // number of colours; -1 when absent
};

struct TerminalCaps {
  bool cursor_codes;  // ANSI clear, clear to end of line, home, ESC D
  bool colour_codes;  // ANSI SGR colours
};

// The program writes ANSI codes and nothing else, so it uses them only where
// the entry shows an ANSI terminal: clear to end of line as ESC [ K, with the
// other cursor capabilities present (dumb, hard-copy and VT52-style entries
// get none), and colours when it has at least 8 and sets them with ESC [.
TerminalCaps caps_from_terminfo(const TerminfoEntry& entry);

// The entry of terminal type `term` (TERM) from the terminfo database, read
// with ncurses; no codes at all for a null or empty `term` or a type the
// database does not know. (POSIX terminal only.)
TerminalCaps terminal_caps_of(const char* term);

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) names the UTF-8
// character set, so the screens may draw box and braille characters. Asks
// without changing the program's own locale.
bool locale_is_utf8();
