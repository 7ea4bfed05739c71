// Signal handlers: only flags, tcsetattr, write, and re-raising. Nothing in
// this file may call a function that is not async-signal-safe (see the header).
#include "platform/signal_handlers.h"

#include <errno.h>
#include <unistd.h>

SignalShared signal_shared = {};

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;

void write_text(const char* text, size_t length) {
  ssize_t ignored = write(kOutputFd, text, length);
  (void)ignored;
}

void wake_main_flow() {
  if (signal_shared.wake_pipe[1] >= 0) {
    ssize_t ignored = write(signal_shared.wake_pipe[1], "s", 1);
    (void)ignored;
  }
}

}  // namespace

void restore_terminal() {
  if (signal_shared.modes_saved) {
    tcsetattr(kInputFd, TCSADRAIN, &signal_shared.original_modes);
  }
  if (signal_shared.colour_shown) {
    static const char kReset[] = "\x1b[0m";
    write_text(kReset, sizeof kReset - 1);
    signal_shared.colour_shown = 0;
  }
  if (signal_shared.output_is_tty && !signal_shared.at_line_start) {
    write_text("\n", 1);
    signal_shared.at_line_start = 1;
  }
}

void apply_key_modes() {
  if (signal_shared.modes_saved) tcsetattr(kInputFd, TCSADRAIN, &signal_shared.key_modes);
}

void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_shared.pending_signal != 0) {
    // The signal is blocked in its own handler: with the default action back,
    // it ends the program as the handler returns.
    restore_terminal();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    errno = saved_errno;
    return;
  }
  signal_shared.pending_signal = signal_number;
  wake_main_flow();
  errno = saved_errno;
}

void on_file_size_signal(int signal_number, siginfo_t* info, void* context) {
  (void)context;
  // Linux sends it as from the program itself (SI_USER with its own pid);
  // other kernels as SI_KERNEL. The program never sends it to itself.
  const bool from_the_limit =
      info != nullptr &&
      (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == getpid()));
  if (from_the_limit) return;
  on_terminating_signal(signal_number);
}

void on_stop_signal(int signal_number) {
  const int saved_errno = errno;
  restore_terminal();
  signal(SIGTSTP, SIG_DFL);
  // The signal is blocked inside its own handler: unblock it so raise stops us now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: take the keys back, and have the screen drawn again.
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  apply_key_modes();
  signal_shared.redraw_pending = 1;
  wake_main_flow();
  errno = saved_errno;
}

void on_redraw_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGCONT) apply_key_modes();
  signal_shared.redraw_pending = 1;
  wake_main_flow();
  errno = saved_errno;
}

void on_crash_signal(int signal_number) {
  restore_terminal();
  raise(signal_number);  // the handler was reset: the default action follows
}
