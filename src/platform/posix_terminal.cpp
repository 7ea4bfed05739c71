// The POSIX terminal: console and standard output on one file descriptor,
// keys in non-canonical mode without echo, the wall clock, and the terminal
// restored on every way out.
//
// Only this file touches termios, poll, signals and escape sequences.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/process.h"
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
// How long the rest of a function or cursor key may take to follow its ESC.
constexpr int kEscapeSequenceMs = 40;

struct TerminalState {
  bool output_is_tty = false;
  bool use_colour = false;
  bool input_is_tty = false;
  bool modes_saved = false;
  struct termios original_modes {};
  struct termios key_modes {};
  int wanted_colour = kColourWhite;
  volatile sig_atomic_t shown_colour = kDefaultColour;  // also reset by the signal handlers
  bool in_frame = false;
  std::string frame;
  unsigned char input[256];
  size_t input_length = 0;
  bool input_ended = false;
  time_t last_clock_second = 0;
};

TerminalState terminal;
volatile sig_atomic_t pending_signal = 0;
// The handlers write a byte here, so that a wait in poll wakes up even when
// the signal came just before it began.
int signal_pipe[2] = {-1, -1};
// Set while an answer line is typed with the terminal's own modes, so that a
// stop and continue put those back, not the key modes.
volatile sig_atomic_t reading_answer = 0;

// ---------------------------------------------------------------- output

void write_all(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(kOutputFd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal has gone; nothing sensible to do
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void emit(const std::string& bytes) {
  if (bytes.empty()) return;
  if (terminal.in_frame) {
    terminal.frame += bytes;
  } else {
    write_all(bytes.data(), bytes.size());
  }
}

// ANSI SGR for a palette colour: the dark eight map to 30-37, the bright eight to 90-97.
std::string colour_sequence(int colour) {
  static const int kAnsiOfPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int base = (colour & 8) ? 90 : 30;
  return "\x1b[" + std::to_string(base + kAnsiOfPalette[colour & 7]) + "m";
}

void show_colour(int colour) {
  if (!terminal.use_colour || terminal.shown_colour == colour) return;
  emit(colour == kDefaultColour ? std::string("\x1b[0m") : colour_sequence(colour));
  terminal.shown_colour = colour;
}

// On a terminal a console line feed moves down one line without a carriage
// return (ESC D); inside a frame every line is cleared to its end first.
void emit_text(const char* text, bool console) {
  if (!terminal.output_is_tty) {
    emit(text);
    return;
  }
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      if (terminal.in_frame) out += "\x1b[K";
      out += console ? "\x1b" "D" : "\n";
    } else {
      out += *p;
    }
  }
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

std::string format_text(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

// ---------------------------------------------------------------- modes

// Async-signal-safe: only tcsetattr and write.
void restore_terminal_modes() {
  if (terminal.modes_saved) tcsetattr(kInputFd, TCSADRAIN, &terminal.original_modes);
  if (terminal.use_colour && terminal.shown_colour != kDefaultColour) {
    static const char kReset[] = "\x1b[0m";
    ssize_t ignored = ::write(kOutputFd, kReset, sizeof kReset - 1);
    (void)ignored;
    terminal.shown_colour = kDefaultColour;
  }
}

void apply_key_modes() {
  if (terminal.modes_saved) tcsetattr(kInputFd, TCSADRAIN, &terminal.key_modes);
}

// The modes the program means to be in force now. Async-signal-safe.
void apply_current_modes() {
  if (!terminal.modes_saved) return;
  tcsetattr(kInputFd, TCSADRAIN, reading_answer ? &terminal.original_modes : &terminal.key_modes);
}

void at_exit_restore() { restore_terminal_modes(); }

[[noreturn]] void die_by_signal(int signal_number) {
  close_all_files();
  restore_terminal_modes();
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

// A terminating signal is noted and acted on at the program's next wait. A
// second one while the first is still pending ends the program at once.
void on_terminating_signal(int signal_number) {
  if (pending_signal != 0) {
    restore_terminal_modes();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  int saved_errno = errno;
  pending_signal = signal_number;
  if (signal_pipe[1] >= 0) {
    ssize_t ignored = ::write(signal_pipe[1], "s", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void on_stop_signal(int) {
  int saved_errno = errno;
  restore_terminal_modes();
  std::signal(SIGTSTP, SIG_DFL);
  // The signal is blocked inside its own handler: unblock it so raise stops us now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: take the keys back.
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  apply_current_modes();
  errno = saved_errno;
}

void on_continue_signal(int) {
  int saved_errno = errno;
  apply_current_modes();
  errno = saved_errno;
}

#ifndef GPSALM_SANITIZED
// Under the sanitizers their own handlers report crashes instead.
void on_crash_signal(int signal_number) {
  restore_terminal_modes();
  raise(signal_number);  // the handler was reset: the default action follows
}
#endif

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// ---------------------------------------------------------------- input

// Waits up to timeout_ms (-1: for ever) for input and appends what came.
// Returns false when nothing came in time.
bool fill_input(int timeout_ms) {
  if (terminal.input_ended || terminal.input_length == sizeof terminal.input) return false;
  for (;;) {
    check_signals();
    struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      terminal.input_ended = true;  // the keyboard cannot be read: as at end of input
      return false;
    }
    if (ready == 0) return false;
    if (fds[1].revents != 0) {
      check_signals();
      continue;
    }
    ssize_t n = ::read(kInputFd, terminal.input + terminal.input_length,
                       sizeof terminal.input - terminal.input_length);
    if (n < 0 && errno == EINTR) continue;
    // Ctrl-D while an answer is typed on the terminal ends the answer, not the input.
    if (n == 0 && reading_answer && terminal.input_is_tty) return false;
    if (n <= 0) {
      terminal.input_ended = true;
      return false;
    }
    terminal.input_length += static_cast<size_t>(n);
    return true;
  }
}

// An ESC [ or ESC O sequence is still missing its last byte.
bool sequence_incomplete() {
  const unsigned char* in = terminal.input;
  size_t length = terminal.input_length;
  if (length == 0 || in[0] != kKeyEscape) return false;
  if (length == 1) return true;
  if (in[1] == 'O') return length < 3;
  if (in[1] != '[') return false;
  for (size_t i = 2; i < length; ++i) {
    if (in[i] >= 0x40 && in[i] <= 0x7E) return false;
  }
  return true;
}

void drop_input(size_t count) {
  std::memmove(terminal.input, terminal.input + count, terminal.input_length - count);
  terminal.input_length -= count;
}

}  // namespace

// ---------------------------------------------------------------- console

void console_set_colour(int colour) { terminal.wanted_colour = colour; }
void console_write(const char* text) { console_text(text); }
void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  console_text(text.c_str());
}
void console_bell() { emit("\a"); }
void console_clear_screen() {
  if (terminal.output_is_tty) emit("\x1b[H\x1b[2J");
}
void console_clear_to_eol() {
  if (terminal.output_is_tty) emit("\x1b[K");
}
void stdout_write(const char* text) { stdout_text(text); }
void stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  stdout_text(text.c_str());
}

void console_begin_frame() {
  if (!terminal.output_is_tty) return;
  terminal.frame.clear();
  terminal.in_frame = true;
  emit("\x1b[H");
}

void console_end_frame() {
  if (!terminal.in_frame) return;
  emit("\x1b[K\x1b[J");
  terminal.in_frame = false;
  write_all(terminal.frame.data(), terminal.frame.size());
  terminal.frame.clear();
}

// ---------------------------------------------------------------- keyboard

bool key_waiting() {
  if (terminal.input_length > 0 || terminal.input_ended) return true;
  return fill_input(0) || terminal.input_ended;
}

int read_key() {
  while (terminal.input_length == 0) {
    if (terminal.input_ended) return kKeyEscape;
    fill_input(-1);
  }
  while (sequence_incomplete() && fill_input(kEscapeSequenceMs)) {
  }
  size_t consumed = 0;
  int key = decode_key(terminal.input, terminal.input_length, &consumed);
  drop_input(consumed);
  return key;
}

void discard_waiting_keys() {
  terminal.input_length = 0;
  while (fill_input(0)) terminal.input_length = 0;
}

void read_answer_line(char* buffer, size_t size) {
  // The answer is typed with echo and the terminal's own line editing.
  reading_answer = 1;
  apply_current_modes();
  size_t length = 0;
  bool line_done = false;
  while (!line_done) {
    if (terminal.input_length == 0 && !fill_input(-1)) break;
    size_t i = 0;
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
  }
  if (length > 0 && buffer[length - 1] == '\r') --length;
  if (size > 0) buffer[length] = '\0';
  reading_answer = 0;
  apply_current_modes();
}

// ---------------------------------------------------------------- clock

ClockReading read_clock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  terminal.last_clock_second = now.tv_sec;
  struct tm fields {};
  localtime_r(&now.tv_sec, &fields);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

void sleep_until_next_second() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != terminal.last_clock_second) return;
  // Sleep to just past the next whole second, or until a signal comes.
  int remaining_ms = static_cast<int>((1000000000L - now.tv_nsec) / 1000000L) + 2;
  struct pollfd fd {signal_pipe[0], POLLIN, 0};
  poll(&fd, 1, remaining_ms);
  check_signals();
}

// ---------------------------------------------------------------- process

void platform_start() {
  terminal.output_is_tty = isatty(kOutputFd) != 0;
  const char* no_colour = std::getenv("NO_COLOR");
  terminal.use_colour = terminal.output_is_tty && (no_colour == nullptr || no_colour[0] == '\0');
  terminal.input_is_tty = isatty(kInputFd) != 0;
  if (terminal.input_is_tty && tcgetattr(kInputFd, &terminal.original_modes) == 0) {
    terminal.key_modes = terminal.original_modes;
    terminal.key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other, not flow control that would
    // freeze the screen.
    terminal.key_modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    terminal.key_modes.c_cc[VMIN] = 1;
    terminal.key_modes.c_cc[VTIME] = 0;
    terminal.modes_saved = true;
  }
  std::atexit(at_exit_restore);
  // Without SA_RESTART, so a blocked read or sleep returns and sees the flag.
  if (pipe(signal_pipe) == 0) {
    for (int fd : signal_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // SIGPIPE too: output to a closed pipe ends the program with the terminal restored.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) install(s, on_terminating_signal, 0);
  install(SIGTSTP, on_stop_signal, SA_RESTART);
  install(SIGCONT, on_continue_signal, SA_RESTART);
#ifndef GPSALM_SANITIZED
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(s, on_crash_signal, SA_RESETHAND);
#endif
  apply_key_modes();
}

void end_program(int code) {
  close_all_files();
  restore_terminal_modes();
  std::exit(code);
}

void check_signals() {
  if (pending_signal != 0) die_by_signal(pending_signal);
}
