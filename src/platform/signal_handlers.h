// The signal handlers and the little state they share with the terminal code.
//
// Everything here runs inside signal handlers, so it calls only
// async-signal-safe functions; tests/unit/platform/signal_safety_test.cpp compiles this
// file alone and fails on any other function it calls. Only the POSIX
// terminal includes this header.
#pragma once
#include <signal.h>
#include <termios.h>

struct SignalShared {
  // Set once before the handlers are installed.
  struct termios original_modes;
  struct termios key_modes;
  bool modes_saved;
  bool output_is_tty;
  int wake_pipe[2];  // a handler writes a byte here, so a poll wakes up
  // Kept current by the output path.
  volatile sig_atomic_t colour_shown;   // a colour code is in force on the terminal
  volatile sig_atomic_t at_line_start;  // the cursor is in the first column
  // Set by the handlers.
  volatile sig_atomic_t pending_signal;  // a terminating signal to act on
  volatile sig_atomic_t redraw_pending;  // resized, or continued after a stop
};

extern SignalShared signal_shared;

// Gives the terminal back: the modes the program found, the default colour,
// and a line feed when the cursor is not in the first column, so that the
// shell's prompt starts a line of its own. Async-signal-safe.
void restore_terminal();
// Puts the key modes back. Async-signal-safe.
void apply_key_modes();

// A terminating signal: noted, the main flow acts on it at its next wait. A
// second one while the first is pending ends the program at once.
void on_terminating_signal(int signal_number);
// SIGXFSZ: the kernel sends it to the program itself when a write would pass
// the file-size limit; that write then fails with EFBIG and is reported as a
// full disk. Sent by another process, it terminates like the others.
void on_file_size_signal(int signal_number, siginfo_t* info, void* context);
// SIGTSTP: the terminal given back, stopped; on continuing, the modes taken
// back and the screen drawn again.
void on_stop_signal(int signal_number);
// SIGCONT and SIGWINCH: the screen is to be drawn again.
void on_redraw_signal(int signal_number);
// SIGSEGV and the other crashes: the terminal given back, then the default
// action (the handler is installed with SA_RESETHAND).
void on_crash_signal(int signal_number);
