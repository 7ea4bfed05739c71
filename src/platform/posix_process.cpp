// The POSIX terminal's start-up and ways out: the key modes set and
// restored, the signal handlers installed, the program ended with its files
// closed and the terminal given back.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/key_decoder.h"
#include "platform/posix_state.h"
#include "platform/process.h"
#include "platform/signal_handlers.h"
#include "platform/terminal_caps.h"
#include "platform/text_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define GPSALM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GPSALM_SANITIZED 1
#endif
#endif

namespace {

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

}  // namespace

void platform_start() {
  TerminalState& t = posix_terminal();
  open_standard_streams();
  signal_shared.wake_pipe[0] = signal_shared.wake_pipe[1] = -1;
  signal_shared.at_line_start = 1;
  t.output_is_tty = isatty(kOutputFd) != 0;
  signal_shared.output_is_tty = t.output_is_tty;
  if (t.output_is_tty) {
    const TerminalCaps caps = terminal_caps_of(std::getenv("TERM"));
    const char* no_colour = std::getenv("NO_COLOR");
    t.cursor_codes = caps.cursor_codes;
    t.use_colour = caps.colour_codes && (no_colour == nullptr || no_colour[0] == '\0');
  }
  t.shape.cursor_codes = t.cursor_codes;
  t.escape_delay = escape_delay_ms(std::getenv("ESCDELAY"));
  t.input_is_tty = isatty(kInputFd) != 0;
  struct termios& original = signal_shared.original_modes;
  if (t.input_is_tty && tcgetattr(kInputFd, &original) == 0) {
    struct termios& keys = signal_shared.key_modes;
    keys = original;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like any other, not flow control that would
    // freeze the screen.
    keys.c_iflag &= ~static_cast<tcflag_t>(IXON);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    signal_shared.modes_saved = true;
    t.edit_keys = {original.c_cc[VERASE], original.c_cc[VKILL], original.c_cc[VWERASE],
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
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    install(s, on_crash_signal, SA_RESETHAND);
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
