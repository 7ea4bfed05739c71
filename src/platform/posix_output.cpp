// The POSIX terminal's output: console and standard output on one file
// descriptor, in program order, with colours, frames and lines cut at the
// window's width.
#include <sys/ioctl.h>

#include <cstdarg>
#include <string>

#include "platform/console.h"
#include "platform/format_text.h"
#include "platform/posix_state.h"
#include "platform/signal_handlers.h"
#include "platform/write_all.h"

namespace {

// The text of the line the cursor is on is kept up to this length, so that
// the answer's prompt can be drawn again.
constexpr size_t kLineTextLimit = 512;

// Everything, however often a signal cuts the write short; when the terminal
// has gone there is nothing sensible to do but go on.
void write_out(const char* data, size_t length) { write_all_to(kOutputFd, data, length); }

void note_column() { signal_shared.at_line_start = posix_terminal().shape.column == 0 ? 1 : 0; }

// ANSI SGR for a palette colour: the dark eight map to 30-37, the bright eight
// to 90-97, except white, which is the terminal's own foreground (SGR 39), so
// that it reads on light and dark backgrounds alike.
std::string colour_sequence(int colour) {
  if (colour == kColourWhite) return "\x1b[39m";
  static const int kAnsiOfPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int base = (colour & 8) ? 90 : 30;
  return "\x1b[" + std::to_string(base + kAnsiOfPalette[colour & 7]) + "m";
}

void show_colour(int colour) {
  TerminalState& t = posix_terminal();
  if (!t.use_colour || t.shown_colour == colour) return;
  posix_emit(colour == kDefaultColour ? std::string("\x1b[0m") : colour_sequence(colour));
  t.shown_colour = colour;
  signal_shared.colour_shown = colour == kDefaultColour ? 0 : 1;
}

void note_line_text(const char* text) {
  TerminalState& t = posix_terminal();
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n' || *p == '\r') {
      t.line_text.clear();
    } else if (t.line_text.size() < kLineTextLimit) {
      t.line_text += *p;
    }
  }
}

void emit_text(const char* text, bool console) {
  TerminalState& t = posix_terminal();
  std::string out;
  shape_text(&t.shape, text, console, &out);
  note_line_text(text);
  posix_emit(out);
}

void console_text(const char* text) {
  show_colour(posix_terminal().wanted_colour);
  emit_text(text, true);
}

}  // namespace

TerminalState& posix_terminal() {
  static TerminalState terminal;
  return terminal;
}

void posix_emit(const std::string& bytes) {
  if (bytes.empty()) return;
  TerminalState& t = posix_terminal();
  if (t.buffering_frame) {
    t.frame += bytes;
    return;
  }
  write_out(bytes.data(), bytes.size());
  note_column();
}

void posix_stdout_text(const char* text) {
  show_colour(kDefaultColour);
  emit_text(text, false);
}

ConsoleSize posix_window_size() {
  struct winsize size {};
  if (!posix_terminal().output_is_tty || ioctl(kOutputFd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

// ---------------------------------------------------------------- console

void console_set_colour(int colour) { posix_terminal().wanted_colour = colour; }
void console_write(const char* text) { console_text(text); }
void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  console_text(text.c_str());
}
void console_bell() { posix_emit("\a"); }
void console_clear_screen() {
  TerminalState& t = posix_terminal();
  // A screen drawn afresh needs no redraw for what happened before.
  signal_shared.redraw_pending = 0;
  if (t.line_cut) t.shape.cut_width = posix_window_size().cols;
  if (!t.cursor_codes) return;
  posix_emit("\x1b[H\x1b[2J");
  t.shape.column = 0;
  note_column();
}
void console_clear_to_eol() {
  TerminalState& t = posix_terminal();
  if (t.cursor_codes) posix_emit("\x1b[K");
}
void stdout_write(const char* text) { posix_stdout_text(text); }
void stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  posix_stdout_text(text.c_str());
}

void console_begin_frame() {
  TerminalState& t = posix_terminal();
  signal_shared.redraw_pending = 0;
  t.shape.cut_width = posix_window_size().cols;
  if (!t.cursor_codes) {
    // Without cursor codes each frame follows the last, on a line of its own.
    if (t.shape.column != 0) posix_stdout_text("\n");
    return;
  }
  t.frame = "\x1b[H";
  t.buffering_frame = true;
  t.shape.in_frame = true;
  t.shape.column = 0;
}

void console_end_frame() {
  TerminalState& t = posix_terminal();
  if (t.buffering_frame) {
    // Cleared from the start of the last line down, the frame replaces the
    // old screen whole; the last line needs no clearing of its own.
    size_t last_line = t.frame.rfind('\n');
    last_line = last_line == std::string::npos ? 3 : last_line + 1;
    t.frame.insert(last_line, "\x1b[J");
    t.buffering_frame = false;
    t.shape.in_frame = false;
    write_out(t.frame.data(), t.frame.size());
    t.frame.clear();
    note_column();
  }
  t.shape.cut_width = t.line_cut ? posix_window_size().cols : 0;
}

ConsoleSize console_size() { return posix_window_size(); }

void console_set_line_cut(bool on) {
  TerminalState& t = posix_terminal();
  t.line_cut = on;
  t.shape.cut_width = on ? posix_window_size().cols : 0;
}
