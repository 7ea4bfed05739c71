// End-to-end harness: runs a program in a pseudo-terminal, types keys, and
// reads the screen back through libvterm.
//
//   e2e::TempDir dir;                       // fresh directory, removed at the end
//   dir.write_file("SITE.TXT", "...");      // byte-exact; read_file, copy_in, list_files
//   e2e::RunOptions options;                // program (default gpsalm), args, rows/cols
//   options.fake_time = "2025-08-11 12:00:00";  // libfaketime, the clock runs on
//   e2e::PtyProcess p(dir, options);        // starts at once, in dir
//   ASSERT_TRUE(p.wait_for_text("ESC = Quit Program"));  // failure message = dump()
//   p.send("\x1b");                         // keys; separate sends >= key_gap apart
//   e2e::ExitStatus s = p.wait_for_exit();  // s.finished, s.exited, s.code, s.signal
//   EXPECT_EQ(s.code, 0) << s.describe();   // a program still running is killed at the end
//   EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
//
// Screen: screen_text(), screen_line(row), colour_at(row, col), colour_of_text(),
// bell_count(), all read from libvterm's cells. Colours are ANSI numbers
// (TermColour): the program's palette colours 2, 4, 5 show as kGreen, kRed,
// kMagenta and 11, 14, 15 as kBrightCyan, kBrightYellow, kBrightWhite;
// standard-output text is kColourDefault. Output history: transcript() (plain
// text, also what scrolled off or was cleared), raw_output();
// wait_for_output(needle, timeout, from_mark) searches the transcript from a
// mark() taken before a key, so a redraw of the same text can be told from the
// old one. Every wait's timeout and the default key gap are multiplied by the
// environment variable GPSALM_E2E_TIMEOUT_SCALE (slow sanitizer builds);
// observation windows (text_stays_absent, read_for) are not. Setting
// GPSALM_KEEP_E2E_DIRS keeps the directories.
//
// Clocks: RunOptions::fake_time starts a running fake clock; FrozenClock holds
// the clock on one instant that the test moves on a second at a time.
//
// The program runs under a tiny session leader (as under a shell), in its own
// foreground process group, so job-control signals (SIGTSTP) act as they do in a
// real terminal. The harness keeps its own descriptor of the terminal, so the
// modes can be compared after the program has gone.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

using Millis = std::chrono::milliseconds;

// Foreground colours as ANSI numbers: SGR 30-37 give 0-7, SGR 90-97 give 8-15.
enum TermColour : int {
  kColourMixed = -3,     // colour_of_text: the text's characters differ
  kColourNotFound = -2,  // colour_of_text: the text is not on the screen
  kColourDefault = -1,   // SGR 0 or 39: the terminal's default colour
  kBlack = 0,
  kRed = 1,
  kGreen = 2,
  kYellow = 3,
  kBlue = 4,
  kMagenta = 5,
  kCyan = 6,
  kWhite = 7,
  kBrightBlack = 8,
  kBrightRed = 9,
  kBrightGreen = 10,
  kBrightYellow = 11,
  kBrightBlue = 12,
  kBrightMagenta = 13,
  kBrightCyan = 14,
  kBrightWhite = 15,
};

// Name of a TermColour for messages ("bright yellow", "default", ...).
std::string colour_name(int colour);

// The default wait (5 s) and a timeout multiplied by GPSALM_E2E_TIMEOUT_SCALE.
Millis default_timeout();
Millis scaled(Millis timeout);
// True when the libfaketime library the build found exists.
bool have_faketime();
// Bytes made readable: ESC as \e, CR as \r, other controls as \xNN; LF kept.
std::string escape_bytes(std::string_view bytes);

// ---------------------------------------------------------------------------
// Temporary directory.

class TempDir {
 public:
  TempDir();  // under $TMPDIR or /tmp; aborts the test binary if impossible
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file_path(std::string_view name) const;
  // Writes `content` exactly as given (no line-end translation).
  bool write_file(std::string_view name, std::string_view content) const;
  // Copies a file in under `name` (default: the source's own file name).
  bool copy_in(const std::string& source, std::string_view name = {}) const;
  std::optional<std::string> read_file(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Names of the entries in the directory, sorted.
  std::vector<std::string> list_files() const;

 private:
  std::string path_;
};

// ---------------------------------------------------------------------------
// The screen: libvterm, a real terminal engine (the one neovim and vim's
// :terminal use), fed the program's output.

struct Cell {
  char ch = ' ';            // the cell's character; '?' for one outside ASCII
  int fg = kColourDefault;  // foreground as set by SGR: 0-15, 16-255, 256 for RGB
  bool bold = false;
};

struct ScreenPos {
  int row;
  int col;
};

class Screen {
 public:
  explicit Screen(int rows = 25, int cols = 80);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void feed(std::string_view bytes);
  // New size, as when the terminal's window changes (libvterm's reflow rules).
  void resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // All rows joined with '\n', trailing blanks trimmed per row (and trailing
  // empty rows dropped). Text is UTF-8.
  std::string text() const;
  // One row, trailing blanks trimmed; empty for a row outside the screen.
  std::string line(int row) const;
  Cell cell(int row, int col) const;
  // Foreground of a cell; bold with colours 0-7 counts as the bright colour,
  // as terminals show it.
  int colour_at(int row, int col) const;
  // First occurrence of `needle` within one row, scanning from the top.
  std::optional<ScreenPos> find(std::string_view needle) const;
  // Colour of the first occurrence of `needle` (its non-blank characters), or
  // kColourNotFound / kColourMixed.
  int colour_of_text(std::string_view needle) const;
  ScreenPos cursor() const;
  int bell_count() const { return bells_; }
  bool cursor_visible() const { return cursor_visible_; }
  // True once the alternate screen (?1049h, ?1047h, ?47h) was switched on.
  bool alternate_screen_used() const { return alternate_used_; }
  // Plain text of everything written, as libvterm's parser splits it: the
  // printed text, '\n' for a line feed, index or next line, and a line end
  // before a cursor jump (CUP, HVP, VPA), a full clear or a reset; carriage
  // returns and other sequences leave no trace. It keeps what was overwritten,
  // cleared or scrolled off.
  const std::string& transcript() const { return transcript_; }
  // Rows that scrolled off the top of the main screen, oldest first, trimmed.
  const std::vector<std::string>& scrollback() const { return scrollback_; }

 private:
  struct Engine;  // the two libvterm instances and their callbacks
  // Row `row` as UTF-8, and for each byte of it the column it came from.
  std::string row_text(int row, std::vector<int>* columns) const;

  int rows_;
  int cols_;
  int bells_ = 0;
  bool cursor_visible_ = true;
  bool alternate_used_ = false;
  std::string transcript_;
  std::vector<std::string> scrollback_;
  std::unique_ptr<Engine> engine_;
};

// ---------------------------------------------------------------------------
// A program in a pseudo-terminal.

// The key gap a RunOptions starts with.
inline constexpr Millis kDefaultKeyGap{80};

struct RunOptions {
  std::string program = GPSALM_BINARY;
  std::vector<std::string> args;  // after argv[0]
  int rows = 25;
  int cols = 80;
  std::string tz = "UTC";
  // "YYYY-MM-DD hh:mm:ss": LD_PRELOAD libfaketime with FAKETIME="@<time>", the
  // clock running on from there (in the zone `tz`). Empty: the real clock.
  std::string fake_time;
  // Added last, replacing any variable of the same name (FAKETIME_NO_CACHE,
  // NO_COLOR, ...).
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;  // names removed from the environment
  // Least time between two sends, so that separate sends reach the program
  // as separate reads. The default is multiplied by GPSALM_E2E_TIMEOUT_SCALE
  // like the timeouts (a slow build reads later); a gap the test sets is kept
  // as it is, since it times keys against the program's own windows. gpsalm
  // joins an ESC only with a "[" or "O" sequence that follows within
  // ESCDELAY (100 ms unless set): a test that sends those apart and wants
  // them apart sets a longer gap (or a short ESCDELAY).
  Millis key_gap = kDefaultKeyGap;
};

struct ExitStatus {
  bool finished = false;  // false: still running when the wait ended
  bool exited = false;    // ended through exit(); `code` holds the code
  int code = -1;
  int signal = 0;  // the signal that ended it, when !exited
  std::string describe() const;
  // True when a signal ended it: `sig` (or either of two), the way a shell
  // reports as status 128 + the signal's number.
  bool ended_by_signal(int sig, int or_sig = 0) const;
};

class PtyProcess {
 public:
  // Starts `options.program` in `dir`. Failure to start is a fatal test error.
  PtyProcess(const TempDir& dir, RunOptions options = {});
  ~PtyProcess();  // kills the program's process group if still running
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types `bytes`, at least key_gap after the previous send (the output is
  // read meanwhile).
  void send(std::string_view bytes);
  // Waits until `needle` is on the screen.
  ::testing::AssertionResult wait_for_text(std::string_view needle,
                                           Millis timeout = default_timeout());
  // Waits until `needle` is in the transcript at or after `from` (a mark()).
  ::testing::AssertionResult wait_for_output(std::string_view needle,
                                             Millis timeout = default_timeout(), size_t from = 0);
  // Waits until `needle` is in the raw output at or after byte `from`.
  ::testing::AssertionResult wait_for_raw(std::string_view needle,
                                          Millis timeout = default_timeout(), size_t from = 0);
  // Waits until `done()` holds, reading output meanwhile; `what` names it in
  // the failure message.
  ::testing::AssertionResult wait_until(const std::function<bool()>& done, std::string_view what,
                                        Millis timeout = default_timeout());
  // Reads output for `duration` and fails at once if `needle` shows on the
  // screen or in the transcript after `from`.
  ::testing::AssertionResult text_stays_absent(std::string_view needle, Millis duration,
                                               size_t from = 0);
  // Waits until no output has come for `quiet`.
  ::testing::AssertionResult wait_for_idle(Millis quiet = Millis{200},
                                           Millis timeout = default_timeout());
  // Reads whatever output comes within `duration`.
  void read_for(Millis duration);

  ExitStatus wait_for_exit(Millis timeout = default_timeout());
  ::testing::AssertionResult wait_for_stop(Millis timeout = default_timeout());
  bool running() const { return !status_.finished; }
  bool stopped() const { return stopped_; }
  const ExitStatus& status() const { return status_; }
  pid_t pid() const { return pid_; }
  // Sends `sig` to the program (not to its group).
  void send_signal(int sig);
  // Sends SIGCONT to the program's process group.
  void resume();
  // Changes the terminal size and sends SIGWINCH, as a resized window does.
  void resize(int rows, int cols);
  // Closes the terminal, as a window that is closed does: the program's reads
  // of it end, and the session leader's end sends SIGHUP to the program's
  // group (the leader goes with it, so the program's exit status is not
  // seen). Nothing more is read from or typed into the terminal.
  void hang_up();
  // Bytes typed that the program has not read yet (the terminal's input queue).
  size_t unread_input() const;
  // True while the program sits in a read() of the file at `path` (a FIFO
  // waiting for its writer, say), from /proc/PID/syscall.
  bool blocked_reading(const std::string& path) const;
  // True while the program sits in a write() to the file at `path` (a FIFO
  // that nobody reads, say).
  bool blocked_writing(const std::string& path) const;

  const Screen& screen() const { return screen_; }
  std::string screen_text() const { return screen_.text(); }
  std::string screen_line(int row) const { return screen_.line(row); }
  int colour_at(int row, int col) const { return screen_.colour_at(row, col); }
  int colour_of_text(std::string_view needle) const { return screen_.colour_of_text(needle); }
  int bell_count() const { return screen_.bell_count(); }
  const std::string& raw_output() const { return raw_; }
  const std::string& transcript() const { return screen_.transcript(); }
  size_t mark() const { return screen_.transcript().size(); }
  // Occurrences of `needle` in the transcript at or after `from`.
  size_t count_in_output(std::string_view needle, size_t from = 0) const;
  // Screen, cursor, state and the escaped tail of the raw output.
  std::string dump(size_t raw_tail = 1500) const;

  // Terminal modes as the program found them, and as they are now.
  const termios& original_modes() const { return original_modes_; }
  termios current_modes() const;
  // Compares c_iflag, c_oflag, c_lflag, VMIN and VTIME with the original.
  bool terminal_modes_restored() const;
  // The differences, e.g. "c_lflag: ECHO off (was on)"; empty when none.
  std::string terminal_modes_difference() const;

 private:
  void start(const TempDir& dir);
  std::vector<std::string> environment(const std::string& home) const;
  // Reads output and child state changes, waiting at most `wait` for any.
  void pump(Millis wait);
  void read_status_records();
  void drain_after_exit();
  void kill_everything();
  ::testing::AssertionResult failure(std::string_view what, Millis timeout) const;
  // True while the program sits in system call `number` on the file at `path`.
  bool blocked_on_file(long number, const std::string& path) const;

  RunOptions options_;
  Screen screen_;
  std::string raw_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int status_fd_ = -1;  // records from the session leader: pid, then wait statuses
  pid_t leader_pid_ = -1;
  pid_t pid_ = -1;
  bool stopped_ = false;
  ExitStatus status_;
  termios original_modes_{};
  std::chrono::steady_clock::time_point last_send_{};
  std::chrono::steady_clock::time_point last_output_{};
};

// ---------------------------------------------------------------------------
// A fake clock that stands still: libfaketime reads a timestamp file that
// holds one instant, 0.99 s into its second, until tick() writes the next
// second (written aside, then renamed, so the program never reads half of
// it). A live display shows the instant at once and the next second at most
// a few milliseconds after the tick; nothing else ever moves the clock.

class FrozenClock {
 public:
  explicit FrozenClock(const std::string& start);  // "YYYY-MM-DD hh:mm:ss", UTC

  const std::string& now() const { return now_; }  // the second shown
  std::string file() const { return dir_.file_path("faketime.rc"); }
  // Moves the clock on by one second; false when the file cannot be written.
  bool tick();
  // The environment that makes the program read this clock (and TZ=UTC).
  void apply(RunOptions& options) const;

 private:
  bool set(const std::string& instant);

  TempDir dir_;
  std::string now_;
};

}  // namespace e2e
