// The POSIX terminal's state and the pieces its three parts share: output
// (posix_output.cpp), keys, waits and the clock (posix_input.cpp), start-up,
// signals and the ways out (posix_process.cpp). Only those files include it.
#pragma once
#include <ctime>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/line_editor.h"
#include "platform/terminal_output.h"

inline constexpr int kInputFd = 0;
inline constexpr int kOutputFd = 1;
inline constexpr int kDefaultColour = -1;

struct TerminalState {
  bool output_is_tty = false;
  bool cursor_codes = false;  // the terminal takes the ANSI cursor codes
  bool use_colour = false;
  bool input_is_tty = false;
  int wanted_colour = kColourWhite;
  int shown_colour = kDefaultColour;
  bool buffering_frame = false;  // a frame is composed, to be written in one go
  bool line_cut = false;         // lines cut at the window's width outside frames too
  std::string frame;
  OutputShape shape;
  std::string line_text;  // what was written since the last line break
  unsigned char input[256];
  size_t input_length = 0;
  bool input_ended = false;
  time_t last_clock_second = 0;
  bool utc_offset_known = false;
  int32_t utc_offset = 0;
  int escape_delay = kDefaultEscapeDelayMs;
  LineEditKeys edit_keys{0x7F, 0x15, 0x17, 0x04, 0x12};  // DEL, ^U, ^W, ^D, ^R
};

// The one terminal the program runs on.
TerminalState& posix_terminal();

// Output (posix_output.cpp): codes and shaped text, into the frame being
// composed or to the terminal; standard-output text in the default colour.
void posix_emit(const std::string& bytes);
void posix_stdout_text(const char* text);
ConsoleSize posix_window_size();

// Input (posix_input.cpp): empties the pipe the signal handlers wake a poll with.
void posix_drain_wake_pipe();
