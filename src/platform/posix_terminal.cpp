// The POSIX terminal: console and standard output on one file descriptor,
// keys in non-canonical mode without echo, the wall clock, and the terminal
// restored on every way out.
//
// Only this file and the signal handlers touch termios, poll, signals and
// escape sequences.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/format_text.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "platform/process.h"
#include "platform/signal_handlers.h"
#include "platform/terminal_caps.h"
#include "platform/terminal_output.h"
#include "platform/text_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define GPSALM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GPSALM_SANITIZED 1
#endif
#endif

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
constexpr int kDefaultColour = -1;
// The text of the line the cursor is on is kept up to this length, so that
// the answer's prompt can be drawn again.
constexpr size_t kLineTextLimit = 512;
constexpr long kNanosecondsPerSecond = 1000000000L;
constexpr long kNanosecondsPerMillisecond = 1000000L;
// A wait for the next second ends this long after it, so the clock is read
// in the new second.
constexpr int kPastTheSecondMs = 2;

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

TerminalState terminal;

// ---------------------------------------------------------------- output

// Writes everything, however often a signal cuts the write short; a
// terminating signal that came meanwhile ends the program first, so output
// that nobody reads never holds a signal off.
void write_all(const char* data, size_t length) {
  while (length > 0) {
    check_signals();
    ssize_t n = ::write(kOutputFd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal has gone; nothing sensible to do
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void note_column() { signal_shared.at_line_start = terminal.shape.column == 0 ? 1 : 0; }

// Codes and shaped text go out here: into the frame, or to the terminal.
void emit(const std::string& bytes) {
  if (bytes.empty()) return;
  if (terminal.buffering_frame) {
    terminal.frame += bytes;
    return;
  }
  write_all(bytes.data(), bytes.size());
  note_column();
}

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
  if (!terminal.use_colour || terminal.shown_colour == colour) return;
  emit(colour == kDefaultColour ? std::string("\x1b[0m") : colour_sequence(colour));
  terminal.shown_colour = colour;
  signal_shared.colour_shown = colour == kDefaultColour ? 0 : 1;
}

void note_line_text(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n' || *p == '\r') {
      terminal.line_text.clear();
    } else if (terminal.line_text.size() < kLineTextLimit) {
      terminal.line_text += *p;
    }
  }
}

void emit_text(const char* text, bool console) {
  std::string out;
  shape_text(&terminal.shape, text, console, &out);
  note_line_text(text);
  emit(out);
}

void console_text(const char* text) {
  show_colour(terminal.wanted_colour);
  emit_text(text, true);
}

void stdout_text(const char* text) {
  show_colour(kDefaultColour);
  emit_text(text, false);
}

ConsoleSize read_window_size() {
  struct winsize size {};
  if (!terminal.output_is_tty || ioctl(kOutputFd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

// ---------------------------------------------------------------- process

void at_exit_restore() { restore_terminal(); }

[[noreturn]] void die_by_signal(int signal_number) {
  // A report that nobody reads (a FIFO) must not hold the end off.
  close_all_files_without_waiting();
  restore_terminal();
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// A terminating signal that was ignored when the program started (nohup, a
// shell's background job) stays ignored, as whoever started it asked.
void install_terminating(int signal_number) {
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
      found.sa_handler == SIG_IGN) {
    return;
  }
  install(signal_number, on_terminating_signal, 0);
}

// Every signal whose default action ends the program (with or without a core
// dump), but the crashes: it is noted and acted on at the next wait, with the
// terminal restored. Without SA_RESTART, so a blocked read or sleep returns.
// SIGXFSZ is the file-size limit's, handled even when it came ignored.
void install_terminating_handlers() {
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGVTALRM,
                SIGPROF, SIGXCPU, SIGIO, SIGSYS, SIGTRAP}) {
    install_terminating(s);
  }
#ifdef SIGPWR
  install_terminating(SIGPWR);
#endif
#ifdef SIGSTKFLT
  install_terminating(SIGSTKFLT);
#endif
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install_terminating(s);
  struct sigaction action {};
  action.sa_sigaction = on_file_size_signal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

// ---------------------------------------------------------------- input

int elapsed_ms_since(const struct timespec& start) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / kNanosecondsPerMillisecond);
}

void drain_wake_pipe() {
  char bytes[64];
  while (::read(signal_shared.wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Waits up to timeout_ms (-1: for ever) for input and appends what came.
// Returns false when nothing came in time, or at once when `for_redraw` and
// the screen is to be drawn again.
bool fill_input(int timeout_ms, bool for_redraw = false) {
  if (terminal.input_ended || terminal.input_length == sizeof terminal.input) return false;
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    check_signals();
    if (for_redraw && signal_shared.redraw_pending) return false;
    int wait_ms = timeout_ms;
    if (timeout_ms > 0) {
      wait_ms = timeout_ms - elapsed_ms_since(start);
      if (wait_ms < 0) wait_ms = 0;
    }
    struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {signal_shared.wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      terminal.input_ended = true;  // the keyboard cannot be read: as at end of input
      return false;
    }
    if (ready == 0) return false;
    if (fds[1].revents != 0) {
      drain_wake_pipe();
      continue;
    }
    ssize_t n = ::read(kInputFd, terminal.input + terminal.input_length,
                       sizeof terminal.input - terminal.input_length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      terminal.input_ended = true;
      return false;
    }
    terminal.input_length += static_cast<size_t>(n);
    return true;
  }
}

void drop_input(size_t count) {
  std::memmove(terminal.input, terminal.input + count, terminal.input_length - count);
  terminal.input_length -= count;
}

bool take_redraw() {
  if (!signal_shared.redraw_pending) return false;
  signal_shared.redraw_pending = 0;
  return true;
}

// One key, or kKeyRedraw when `for_redraw` and a redraw is due before a key.
int next_key(bool for_redraw) {
  while (terminal.input_length == 0) {
    if (for_redraw && take_redraw()) return kKeyRedraw;
    if (terminal.input_ended) return kKeyEscape;
    fill_input(-1, for_redraw);
  }
  // The rest of a cursor or function key may take the escape delay to come.
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (key_sequence_incomplete(terminal.input, terminal.input_length)) {
    int remaining = terminal.escape_delay - elapsed_ms_since(start);
    if (remaining <= 0 || !fill_input(remaining)) break;
  }
  size_t consumed = 0;
  int key = decode_key(terminal.input, terminal.input_length, &consumed);
  drop_input(consumed);
  return key;
}

// The answer's line drawn again: the prompt it stands on and what was typed.
void redraw_answer_line(const std::string& prompt, const std::string& typed) {
  if (terminal.cursor_codes) {
    emit("\r\x1b[K");
    terminal.shape.column = 0;
  } else {
    stdout_text("\n");
  }
  terminal.line_text.clear();
  stdout_text((prompt + typed).c_str());
}

// The answer from a pipe or a file: the bytes up to the line feed.
void read_piped_answer(char* buffer, size_t size) {
  size_t length = 0;
  for (;;) {
    if (terminal.input_length == 0 && !fill_input(-1)) break;
    size_t i = 0;
    bool line_done = false;
    for (; i < terminal.input_length; ++i) {
      char c = static_cast<char>(terminal.input[i]);
      if (c == '\n') {
        line_done = true;
        ++i;
        break;
      }
      if (length + 1 < size) buffer[length++] = c;
    }
    drop_input(i);
    if (line_done) break;
  }
  if (length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- console

void console_set_colour(int colour) { terminal.wanted_colour = colour; }
void console_write(const char* text) { console_text(text); }
void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  console_text(text.c_str());
}
void console_bell() { emit("\a"); }
void console_clear_screen() {
  // A screen drawn afresh needs no redraw for what happened before.
  signal_shared.redraw_pending = 0;
  if (terminal.line_cut) terminal.shape.cut_width = read_window_size().cols;
  if (!terminal.cursor_codes) return;
  emit("\x1b[H\x1b[2J");
  terminal.shape.column = 0;
  note_column();
}
void console_clear_to_eol() {
  if (terminal.cursor_codes) emit("\x1b[K");
}
void stdout_write(const char* text) { stdout_text(text); }
void stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  stdout_text(text.c_str());
}

void console_begin_frame() {
  signal_shared.redraw_pending = 0;
  terminal.shape.cut_width = read_window_size().cols;
  if (!terminal.cursor_codes) {
    // Without cursor codes each frame follows the last, on a line of its own.
    if (terminal.shape.column != 0) stdout_text("\n");
    return;
  }
  terminal.frame = "\x1b[H";
  terminal.buffering_frame = true;
  terminal.shape.in_frame = true;
  terminal.shape.column = 0;
}

void console_end_frame() {
  if (terminal.buffering_frame) {
    // Cleared from the start of the last line down, the frame replaces the
    // old screen whole; the last line needs no clearing of its own.
    size_t last_line = terminal.frame.rfind('\n');
    last_line = last_line == std::string::npos ? 3 : last_line + 1;
    terminal.frame.insert(last_line, "\x1b[J");
    terminal.buffering_frame = false;
    terminal.shape.in_frame = false;
    write_all(terminal.frame.data(), terminal.frame.size());
    terminal.frame.clear();
    note_column();
  }
  terminal.shape.cut_width = terminal.line_cut ? read_window_size().cols : 0;
}

ConsoleSize console_size() { return read_window_size(); }

void console_set_line_cut(bool on) {
  terminal.line_cut = on;
  terminal.shape.cut_width = on ? read_window_size().cols : 0;
}

// ---------------------------------------------------------------- keyboard

bool key_waiting() {
  if (terminal.input_length > 0 || terminal.input_ended) return true;
  return fill_input(0) || terminal.input_ended;
}

int read_key() { return next_key(false); }
int read_key_or_redraw() { return next_key(true); }

void discard_waiting_keys() {
  terminal.input_length = 0;
  while (fill_input(0)) terminal.input_length = 0;
}

void read_answer_line(char* buffer, size_t size) {
  if (size == 0) return;
  if (!terminal.input_is_tty) {
    read_piped_answer(buffer, size);
    return;
  }
  // Typed in key mode with the program's own echo and editing, so that the
  // line can be drawn again after a stop or a resize.
  const std::string prompt = terminal.line_text;
  std::string typed;
  for (;;) {
    if (terminal.input_length == 0 && terminal.input_ended) break;
    int key = next_key(true);
    if (key == kKeyRedraw) {
      redraw_answer_line(prompt, typed);
      continue;
    }
    std::string echo;
    LineEdit edit = edit_line(&typed, size - 1, key, terminal.edit_keys, &echo);
    stdout_text(echo.c_str());
    if (edit == LineEdit::done) break;
    if (edit == LineEdit::redraw) redraw_answer_line(prompt, typed);
  }
  std::memcpy(buffer, typed.data(), typed.size());
  buffer[typed.size()] = '\0';
}

// ---------------------------------------------------------------- clock

ClockReading read_clock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  terminal.last_clock_second = now.tv_sec;
  struct tm fields {};
  terminal.utc_offset_known = localtime_r(&now.tv_sec, &fields) != nullptr;
  terminal.utc_offset = static_cast<int32_t>(fields.tm_gmtoff);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

bool clock_utc_offset(int32_t* seconds) {
  *seconds = terminal.utc_offset;
  return terminal.utc_offset_known;
}

namespace {

// Milliseconds to just past the clock's next second, or -1 when the second
// read last has already gone by.
int ms_to_next_second() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != terminal.last_clock_second) return -1;
  return static_cast<int>((kNanosecondsPerSecond - now.tv_nsec) / kNanosecondsPerMillisecond) +
         kPastTheSecondMs;
}

}  // namespace

void sleep_until_next_second() {
  const int remaining_ms = ms_to_next_second();
  if (remaining_ms < 0) return;
  // Sleep to just past the next whole second, or until a signal comes.
  struct pollfd fd {signal_shared.wake_pipe[0], POLLIN, 0};
  poll(&fd, 1, remaining_ms);
  drain_wake_pipe();
  check_signals();
}

WaitOutcome wait_for_key_or_next_second() {
  for (;;) {
    if (terminal.input_length > 0 || terminal.input_ended) return WaitOutcome::key;
    if (take_redraw()) return WaitOutcome::redraw;
    const int remaining_ms = ms_to_next_second();
    if (remaining_ms < 0) return WaitOutcome::next_second;
    fill_input(remaining_ms, true);
  }
}

// ---------------------------------------------------------------- process

void platform_start() {
  open_standard_streams();
  signal_shared.wake_pipe[0] = signal_shared.wake_pipe[1] = -1;
  signal_shared.at_line_start = 1;
  terminal.output_is_tty = isatty(kOutputFd) != 0;
  signal_shared.output_is_tty = terminal.output_is_tty;
  if (terminal.output_is_tty) {
    const TerminalCaps caps = terminal_caps_of(std::getenv("TERM"));
    const char* no_colour = std::getenv("NO_COLOR");
    terminal.cursor_codes = caps.cursor_codes;
    terminal.use_colour = caps.colour_codes && (no_colour == nullptr || no_colour[0] == '\0');
  }
  terminal.shape.cursor_codes = terminal.cursor_codes;
  terminal.escape_delay = escape_delay_ms(std::getenv("ESCDELAY"));
  terminal.input_is_tty = isatty(kInputFd) != 0;
  struct termios& original = signal_shared.original_modes;
  if (terminal.input_is_tty && tcgetattr(kInputFd, &original) == 0) {
    struct termios& keys = signal_shared.key_modes;
    keys = original;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other, not flow control that would
    // freeze the screen.
    keys.c_iflag &= ~static_cast<tcflag_t>(IXON);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    signal_shared.modes_saved = true;
    terminal.edit_keys = {original.c_cc[VERASE], original.c_cc[VKILL], original.c_cc[VWERASE],
                          original.c_cc[VEOF], original.c_cc[VREPRINT]};
  }
  std::atexit(at_exit_restore);
  if (pipe(signal_shared.wake_pipe) == 0) {
    for (int fd : signal_shared.wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    signal_shared.wake_pipe[0] = signal_shared.wake_pipe[1] = -1;
  }
  install_terminating_handlers();
  install(SIGTSTP, on_stop_signal, SA_RESTART);
  install(SIGCONT, on_redraw_signal, SA_RESTART);
  install(SIGWINCH, on_redraw_signal, SA_RESTART);
#ifndef GPSALM_SANITIZED
  // Under the sanitizers their own handlers report crashes instead.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(s, on_crash_signal, SA_RESETHAND);
#endif
  apply_key_modes();
}

void platform_start_for_commands() {
  open_standard_streams();
  // No wake pipe: the commands never poll. The terminal is not theirs, so
  // there are no modes to save and nothing to draw again.
  signal_shared.wake_pipe[0] = signal_shared.wake_pipe[1] = -1;
  signal_shared.at_line_start = 1;
  install_terminating_handlers();
}

void end_program(int code) {
  close_all_files();
  restore_terminal();
  std::exit(code);
}

void check_signals() {
  if (signal_shared.pending_signal != 0) die_by_signal(signal_shared.pending_signal);
}
