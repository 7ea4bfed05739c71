// The pseudo-terminal runner, the libvterm screen it feeds, the frozen clock,
// and the temporary directories the programs run in.
#include "e2e/pty_harness.h"
#include "e2e/child_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The base for start-up and typing deadlines. Callers pass it through scaled(), so a scale of 3
// turns 5000 ms into 15000 ms.
constexpr Millis kBaseTimeout{5000};
// After the program has gone, output still in the terminal's buffers is read
// until none has come for this long.
constexpr Millis kDrainQuiet{50};
// Bounds the drain as a whole, because a child left behind that keeps printing would never let the
// quiet time pass.
constexpr Millis kDrainLimit{2000};
// The longest single wait inside the polling loops. Conditions that cause no output, such as a
// file being blocked on, are therefore still looked at about ten times a second.
constexpr Millis kPumpSlice{100};

// What the session leader reports through its pipe.
struct StatusRecord {
  // The record crosses a fork as raw bytes, so both ends must share this layout. The pid record
  // comes first, and every later one is a wait status.
  int kind;   // kRecordPid or kRecordWait
  int value;  // the program's pid, or a waitpid status
};
constexpr int kRecordPid = 0;
constexpr int kRecordWait = 1;

// Never negative: poll() takes a negative timeout to mean forever, so a deadline already passed
// has to give zero.
Millis remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
  return std::max(left, Millis{0});
}

// Narrows to the int poll() wants. Waits over a minute are cut to 60000 ms, which is harmless in
// loops that check their deadline again after each pump.
int to_poll_ms(Millis wait) {
  return static_cast<int>(std::clamp<long long>(wait.count(), 0, 60000));
}

// Strips blanks only, not tabs or other white space, since empty cells are rendered as blanks.
std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// The table is indexed directly by colour number, so its order must match the constants from
// kBlack to kBrightWhite. Values outside that range go to the switch, where 256, for instance,
// gives "colour 256".
std::string colour_name(int colour) {
  // clang-format off
  static const char* const names[] = {
      "black",        "red",        "green",        "yellow",         "blue",
      "magenta",      "cyan",       "white",        "bright black",   "bright red",
      "bright green", "bright yellow", "bright blue", "bright magenta", "bright cyan",
      "bright white"};
  // clang-format on
  if (colour >= kBlack && colour <= kBrightWhite) return names[colour];
  switch (colour) {
    case kColourDefault: return "default";
    case kColourNotFound: return "(text not found)";
    case kColourMixed: return "(mixed colours)";
    default: return "colour " + std::to_string(colour);
  }
}

Millis default_timeout() { return kBaseTimeout; }

Millis scaled(Millis timeout) {
  const char* text = std::getenv("GPSALM_E2E_TIMEOUT_SCALE");
  double scale = text != nullptr ? std::strtod(text, nullptr) : 1.0;
  // Written as a negated comparison so that NaN, which compares false with everything, also falls
  // back to 1.
  if (!(scale >= 1.0)) scale = 1.0;
  return Millis{static_cast<long long>(static_cast<double>(timeout.count()) * scale)};
}

// False when the build names no library or the file cannot be read. Tests that need a fake clock
// ask this first and skip, because start() throws when fake_time is set without it.
bool have_faketime() {
  std::string library = GPSALM_FAKETIME_LIBRARY;
  return !library.empty() && access(library.c_str(), R_OK) == 0;
}

// Makes terminal output readable in failure messages: ESC [ 2 J prints as \e[2J, and the two bytes
// of a UTF-8 e-acute as \xc3\xa9. Line feeds stay as they are, so the dump keeps its line
// structure.
std::string escape_bytes(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // A plain char may be signed. Without the cast, bytes from 0x80 up would be negative and %02x
    // would print them sign-extended.
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n' || (c >= 0x20 && c < 0x7f)) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TempDir

TempDir::TempDir() {
  // An empty TMPDIR counts as unset. Otherwise the pattern would start at the root directory.
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/gpsalm-e2e-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
  // The finished name is read back from the buffer, not from the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = buffer.data();
}

// Removes the directory with all its contents, unless GPSALM_KEEP_E2E_DIRS is set and not empty;
// then the path is printed so that the files can be looked at.
TempDir::~TempDir() {
  const char* keep = std::getenv("GPSALM_KEEP_E2E_DIRS");
  if (keep != nullptr && *keep != '\0') {
    std::fprintf(stderr, "e2e: kept %s\n", path_.c_str());
    return;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::file_path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

// Replaces any earlier content. The stream is closed before its state is tested, because a write
// error such as a full disk may only show when the buffer is flushed.
bool TempDir::write_file(std::string_view name, std::string_view content) const {
  std::ofstream out(file_path(name), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return out.good();
}

// With an empty name the copy keeps the last component of the source path. An existing file of
// that name is overwritten.
bool TempDir::copy_in(const std::string& source, std::string_view name) const {
  std::string target = name.empty() ? fs::path(source).filename().string() : std::string(name);
  std::error_code error;
  fs::copy_file(source, file_path(target), fs::copy_options::overwrite_existing, error);
  return !error;
}

// A file that cannot be opened gives nullopt, while an empty file gives an empty string, so a test
// can tell the two apart.
std::optional<std::string> TempDir::read_file(std::string_view name) const {
  std::ifstream in(file_path(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(file_path(name), ignored);
}

// Gives bare names of everything directly inside, subdirectories included. They are sorted because
// directory order is unspecified and tests compare lists. A directory that cannot be opened gives
// an empty list.
std::vector<std::string> TempDir::list_files() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path_, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------------------
// Screen
//
// Two libvterm instances read the same bytes: one with libvterm's screen
// layer, which keeps the cells, the cursor, the colours, the bell, the
// alternate screen and the lines scrolled off; one with only libvterm's
// parser, whose callbacks give the transcript (text, line feeds, jumps) in
// the order it was written.

namespace {

// UTF-8 of one code point.
void append_utf8(std::string& out, uint32_t c) {
  // Each branch puts the high bits in the lead byte and six bits in each following one. The degree
  // sign U+00B0 takes the second: 0xB0 >> 6 is 2, giving C2, and 0xB0 & 0x3F is 30, giving B0.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The text of a libvterm cell: its characters, or a blank for an empty cell.
void append_cell(std::string& out, const VTermScreenCell& cell) {
  // An empty cell must still yield one blank, or text further right in the row would move left and
  // column positions would be lost.
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    append_utf8(out, cell.chars[i]);
  }
}

}  // namespace

// Ties the two libvterm instances to their Screen. The callbacks are plain C functions without
// captures, so they reach the Screen through the user pointer, which is this Engine. libvterm
// keeps pointers to the callback tables, which is why the tables are members and live as long as
// the terminals.
struct Screen::Engine {
  Screen* owner;
  VTerm* screen_term = nullptr;  // cells, cursor, colours
  VTermScreen* screen = nullptr;
  VTerm* parser_term = nullptr;  // the transcript
  VTermScreenCallbacks screen_callbacks{};
  VTermParserCallbacks parser_callbacks{};

  explicit Engine(Screen* s) : owner(s) {
    screen_term = vterm_new(s->rows_, s->cols_);
    parser_term = vterm_new(s->rows_, s->cols_);
    if (screen_term == nullptr || parser_term == nullptr) {
      throw std::runtime_error("vterm_new failed");
    }
    vterm_set_utf8(screen_term, 1);
    vterm_set_utf8(parser_term, 1);

    screen = vterm_obtain_screen(screen_term);
    // libvterm ignores switches to the alternate screen unless this is enabled, and then the
    // property callback below would not report one.
    vterm_screen_enable_altscreen(screen, 1);
    screen_callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      Screen* self = static_cast<Engine*>(user)->owner;
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
      // Latches: leaving the alternate screen does not clear it, so a test can ask after the
      // program has ended whether it was ever used.
      if (prop == VTERM_PROP_ALTSCREEN && value->boolean != 0) self->alternate_used_ = true;
      return 1;
    };
    screen_callbacks.bell = [](void* user) {
      ++static_cast<Engine*>(user)->owner->bells_;
      return 1;
    };
    screen_callbacks.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
      std::string line;
      for (int c = 0; c < cols; ++c) append_cell(line, cells[c]);
      static_cast<Engine*>(user)->owner->scrollback_.push_back(trim_right(std::move(line)));
      return 1;
    };
    // Callbacks are installed before the reset so that property values announced during the reset,
    // such as the cursor being visible, already reach the owner.
    vterm_screen_set_callbacks(screen, &screen_callbacks, this);
    vterm_screen_reset(screen, 1);

    parser_callbacks.text = [](const char* bytes, size_t length, void* user) {
      // The parser offers all the bytes that follow; the text is those up to
      // the next control character (which it then hands over on its own).
      size_t printable = 0;
      while (printable < length) {
        const auto c = static_cast<unsigned char>(bytes[printable]);
        if (c < 0x20 || c == 0x7f) break;
        ++printable;
      }
      // Only the printable run is kept. Carriage returns leave no trace in the transcript, so text
      // redrawn over the same line follows the earlier text directly.
      static_cast<Engine*>(user)->owner->transcript_.append(bytes, printable);
      // The return value tells the parser how many bytes were consumed; it goes on from the
      // control character itself.
      return static_cast<int>(printable);
    };
    parser_callbacks.control = [](unsigned char control, void* user) {
      // Line feed, vertical tab and form feed all move down a line.
      if (control == 0x0a || control == 0x0b || control == 0x0c) {
        static_cast<Engine*>(user)->owner->transcript_ += '\n';
      }
      return 1;
    };
    parser_callbacks.escape = [](const char* bytes, size_t length, void* user) {
      Screen* self = static_cast<Engine*>(user)->owner;
      // ESC D moves down a line and ESC E goes to the start of the next, so both count as line
      // feeds. ESC c resets the whole terminal and counts as a jump.
      if (length == 1 && (bytes[0] == 'D' || bytes[0] == 'E')) self->transcript_ += '\n';
      if (length == 1 && bytes[0] == 'c') note_jump(self->transcript_);
      return 1;
    };
    parser_callbacks.csi = [](const char* leader, const long args[], int argcount,
                              const char* intermediates, char command, void* user) {
      Screen* self = static_cast<Engine*>(user)->owner;
      // Private sequences, such as those with a leading question mark, share final letters with
      // the standard ones but mean something else. They must not be taken for jumps.
      const bool plain = (leader == nullptr || leader[0] == '\0') &&
                         (intermediates == nullptr || intermediates[0] == '\0');
      // A missing argument reads as 0, so a bare CSI J, which erases only from the cursor down,
      // starts no new line, while CSI 2 J does.
      const long first = argcount > 0 ? CSI_ARG_OR(args[0], 0) : 0;
      if (plain &&
          (command == 'H' || command == 'f' || command == 'd' || (command == 'J' && first == 2))) {
        note_jump(self->transcript_);
      }
      return 1;
    };
    // Returning 1 marks the string as handled. Window titles and device control strings therefore
    // stay out of the transcript.
    parser_callbacks.osc = [](const char*, size_t, void*) { return 1; };
    parser_callbacks.dcs = [](const char*, size_t, void*) { return 1; };
    vterm_parser_set_callbacks(parser_term, &parser_callbacks, this);
  }

  ~Engine() {
    if (screen_term != nullptr) vterm_free(screen_term);
    if (parser_term != nullptr) vterm_free(parser_term);
  }
  // libvterm holds the address of this object as its user pointer and the destructor frees both
  // terminals, so a copy would free them twice.
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // A jump elsewhere on the screen starts a new transcript line.
  static void note_jump(std::string& transcript) {
    // Several jumps in a row add one line break at most: a clear followed by a cursor home leaves
    // a single newline, not an empty line.
    if (!transcript.empty() && transcript.back() != '\n') transcript += '\n';
  }

  // The position is not checked here; callers keep it inside the screen.
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell out{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &out);
    return out;
  }
};

// The Engine reads rows_ and cols_ while it is built, so both must be initialised before engine_.
// It also keeps the address of this Screen.
Screen::Screen(int rows, int cols)
    : rows_(rows), cols_(cols), engine_(std::make_unique<Engine>(this)) {}

// Defined here rather than in the header because unique_ptr needs the complete Engine type to
// delete it.
Screen::~Screen() = default;

// A chunk may end in the middle of an escape sequence or a UTF-8 character. Both instances keep
// their parse state between calls, so the split does not matter as long as each gets every byte in
// order.
void Screen::feed(std::string_view bytes) {
  vterm_input_write(engine_->screen_term, bytes.data(), bytes.size());
  vterm_input_write(engine_->parser_term, bytes.data(), bytes.size());
}

// Only the instance with cells is resized, because the transcript does not depend on the width.
// The size is read back so that rows_ and cols_ hold what libvterm really uses.
void Screen::resize(int rows, int cols) {
  vterm_set_size(engine_->screen_term, rows, cols);
  vterm_get_size(engine_->screen_term, &rows_, &cols_);
}

ScreenPos Screen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(engine_->screen_term), &pos);
  return {pos.row, pos.col};
}

// Builds the untrimmed row and, if asked, a map from byte offset to column. For "5°N" the text has
// four bytes and the map is 0, 1, 1, 2, so a match at byte 3 is found to stand in column 2.
std::string Screen::row_text(int row, std::vector<int>* columns) const {
  std::string text;
  for (int c = 0; c < cols_;) {
    const VTermScreenCell cell = engine_->cell(row, c);
    append_cell(text, cell);
    // resize fills only the newly added entries with c, which gives every byte of a multi-byte
    // character the same column.
    if (columns != nullptr) columns->resize(text.size(), c);
    // The lower bound of 1 keeps the loop moving even if a cell reports no width.
    c += std::max(1, static_cast<int>(cell.width));  // a wide character covers two
  }
  return text;
}

// A row off the screen gives an empty string, the same as a blank row.
std::string Screen::line(int row) const {
  if (row < 0 || row >= rows_) return {};
  return trim_right(row_text(row, nullptr));
}

// Blank rows at the bottom are dropped, but those above or between text stay, so line numbers in
// the result still match screen rows.
std::string Screen::text() const {
  std::vector<std::string> lines;
  for (int r = 0; r < rows_; ++r) lines.push_back(line(r));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

Cell Screen::cell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return Cell{};
  const VTermScreenCell c = engine_->cell(row, col);
  Cell out;
  // Cell holds a single char, so anything beyond ASCII becomes '?'. Use line() or find() to
  // compare such text.
  out.ch = c.chars[0] == 0 ? ' ' : c.chars[0] < 0x80 ? static_cast<char>(c.chars[0]) : '?';
  out.bold = c.attrs.bold != 0;
  // Being the default colour is a flag of its own beside the indexed or RGB form, so it has to be
  // tested before the other two.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) {
    out.fg = kColourDefault;
  } else if (VTERM_COLOR_IS_INDEXED(&c.fg)) {
    out.fg = c.fg.indexed.idx;
  } else {
    // Indexed colours fit in 0 to 255, so 256 cannot collide with one. The actual red, green and
    // blue values are not kept.
    out.fg = 256;  // a 24-bit colour
  }
  return out;
}

int Screen::colour_at(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return kColourNotFound;
  const Cell c = cell(row, col);
  // Many terminals show bold text in one of the eight basic colours as its bright variant. Bold
  // red is therefore reported as bright red, and colours outside the basic eight are left alone.
  if (c.bold && c.fg >= kBlack && c.fg <= kWhite) return c.fg + kBrightBlack;
  return c.fg;
}

// Searches one row at a time from the top, so text that wraps onto the next row is not found. Rows
// are not trimmed, so a needle may end in blanks. The byte offset of the match is turned into a
// screen column.
std::optional<ScreenPos> Screen::find(std::string_view needle) const {
  if (needle.empty()) return ScreenPos{0, 0};
  for (int r = 0; r < rows_; ++r) {
    std::vector<int> columns;
    const std::string full = row_text(r, &columns);
    const size_t at = full.find(needle);
    if (at != std::string::npos) return ScreenPos{r, columns[at]};
  }
  return std::nullopt;
}

// Looks at the first match only, in the same order as find(). It gives one colour if all its
// visible characters share it, and kColourMixed as soon as two differ.
int Screen::colour_of_text(std::string_view needle) const {
  if (needle.empty()) return kColourNotFound;
  for (int r = 0; r < rows_; ++r) {
    std::vector<int> columns;
    const std::string full = row_text(r, &columns);
    const size_t at = full.find(needle);
    if (at == std::string::npos) continue;
    std::optional<int> colour;
    for (size_t k = 0; k < needle.size(); ++k) {
      // Blanks show no foreground, so a space written in another colour does not make the text
      // mixed.
      if (needle[k] == ' ') continue;
      const int here = colour_at(r, columns[at + k]);
      if (colour && *colour != here) return kColourMixed;
      colour = here;
    }
    // A needle made only of blanks sets no colour in the loop and takes that of its first cell.
    return colour ? *colour : colour_at(r, columns[at]);
  }
  return kColourNotFound;
}

// ---------------------------------------------------------------------------
// ExitStatus

std::string ExitStatus::describe() const {
  // The order matters: the other fields mean nothing until finished is set, and signal 0 without
  // an exit code marks a session leader that vanished without reporting how the program ended.
  if (!finished) return "still running";
  if (exited) return "exit code " + std::to_string(code);
  if (signal == 0) return "ended in an unknown way";
  return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) +
         "), status 128 + " + std::to_string(signal) + " in a shell";
}

// Accepts either of two signals; or_sig 0 means there is no alternative. A program that catches
// the signal and then exits normally does not count.
bool ExitStatus::ended_by_signal(int sig, int or_sig) const {
  return finished && !exited && (signal == sig || (or_sig != 0 && signal == or_sig));
}

// ---------------------------------------------------------------------------
// PtyProcess: start and stop

PtyProcess::PtyProcess(const TempDir& dir, RunOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.cols) {
  start(dir);
}

PtyProcess::~PtyProcess() {
  // The processes go first, while the descriptors are still open. Each descriptor may be -1 by
  // now, the master after hang_up() and the status pipe after end of file.
  kill_everything();
  for (int fd : {master_fd_, slave_fd_, status_fd_}) {
    if (fd >= 0) close(fd);
  }
}

// Variables are added from the general to the particular: the harness's own first, then the fake
// clock, then those of the test. The names to leave out are applied when the final list is made.
std::vector<std::string> PtyProcess::environment(const std::string& home) const {
  ChildEnvironment env(home, options_.tz);
  env.put("TERM", "xterm");
  env.allow_preloaded_faketime();
  env.keep("UBSAN_OPTIONS");
  env.keep("LSAN_OPTIONS");
  if (!options_.fake_time.empty()) env.put_fake_time(options_.fake_time);
  for (const auto& var : options_.env) env.put(var.first, var.second);
  return env.entries(options_.unset_env);
}

namespace {

void write_record(int fd, int kind, int value) {
  StatusRecord record{kind, value};
  // A record is far smaller than PIPE_BUF, so the kernel writes it in one piece and the reader
  // never sees half of one.
  ssize_t ignored = write(fd, &record, sizeof record);
  (void)ignored;
}

// Ignored signals and the blocked mask survive both fork and exec. Without this the program would
// inherit whatever the test runner had set and might, for example, never react to an interrupt.
void reset_signals() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    // These two cannot be changed. A refusal for any other number, such as those the C library
    // reserves, is ignored on purpose.
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The program's side of the fork: its own process group in the foreground of
// the terminal, the terminal as its standard streams, then exec. Only
// async-signal-safe calls from here on.
[[noreturn]] void exec_program(int slave, const char* dir, char* const argv[], char* const envp[]) {
  // The leader makes the same call for this child. Whichever runs first, the group exists before
  // either side relies on it.
  setpgid(0, 0);
  signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
  tcsetpgrp(slave, getpid());
  // Puts SIGTTOU back to its default after the terminal has been taken, so the program does not
  // start with it ignored.
  reset_signals();
  // The setting is not inherited across fork, so the leader's own does not cover the program. With
  // it, killing the leader also kills the program.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The slave descriptor is close-on-exec, but copies made by dup2 are not, so just the three
  // standard streams stay open in the program.
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
  if (chdir(dir) != 0) {
    static const char message[] = "e2e: cannot enter the test directory\r\n";
    ssize_t ignored = write(2, message, sizeof message - 1);
    (void)ignored;
    // 127 is what shells give for a command that could not be run. _exit avoids running the test
    // runner's exit handlers in this copy of it.
    _exit(127);
  }
  execve(argv[0], argv, envp);
  static const char message[] = "e2e: exec failed\r\n";
  ssize_t ignored = write(2, message, sizeof message - 1);
  (void)ignored;
  _exit(127);
}

// The session leader, standing in for a shell: it owns the terminal as its
// controlling terminal, runs the program as a job and reports the program's
// pid and every state change through `report`.
[[noreturn]] void run_session_leader(int slave, int report, const char* dir, char* const argv[],
                                     char* const envp[]) {
  reset_signals();  // SIGCHLD ignored by the test would break waitpid
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A process can take a controlling terminal only as a session leader without one, so setsid has
  // to come before TIOCSCTTY.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  pid_t child = fork();
  if (child < 0) _exit(126);
  if (child == 0) {
    // The program's side never writes to the pipe. Only the leader does, so the end of the pipe
    // means that the leader is gone.
    close(report);
    exec_program(slave, dir, argv, envp);
  }
  setpgid(child, child);
  close(slave);
  write_record(report, kRecordPid, child);
  for (;;) {
    int status = 0;
    // WUNTRACED and WCONTINUED make stops and continuations return as well, which is how a job
    // stopped from the keyboard becomes visible to wait_for_stop().
    pid_t got = waitpid(child, &status, WUNTRACED | WCONTINUED);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    write_record(report, kRecordWait, status);
    // Stops and continuations go round the loop again; only a real end lets the leader leave.
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

}  // namespace

void PtyProcess::start(const TempDir& dir) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.cols);
  // The size is given at creation, so the program sees the right rows and columns from its first
  // query.
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  // Nonblocking, so that pump() can read until EAGAIN and send() can notice a full input queue
  // instead of hanging.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Taken before any program runs. This is the baseline that terminal_modes_difference() compares
  // with.
  tcgetattr(slave_fd_, &original_modes_);

  if (!options_.fake_time.empty() && !have_faketime()) {
    throw std::runtime_error("fake_time needs libfaketime: check have_faketime() and skip");
  }
  // Everything the children need is built before the fork.
  std::vector<std::string> arg_strings{options_.program};
  // argv and envp hold pointers into these strings, so the vectors must not grow or be changed
  // once the pointers have been collected.
  arg_strings.insert(arg_strings.end(), options_.args.begin(), options_.args.end());
  std::vector<std::string> env_strings = environment(dir.path());
  std::vector<char*> argv;
  for (auto& arg : arg_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& var : env_strings) envp.push_back(var.data());
  envp.push_back(nullptr);
  std::string dir_path = dir.path();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  std::fflush(nullptr);
  leader_pid_ = fork();
  if (leader_pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (leader_pid_ == 0) {
    // The leader must not keep a copy of the master, or closing it in hang_up() would not hang up
    // the terminal.
    close(master_fd_);
    close(report[0]);
    run_session_leader(slave_fd_, report[1], dir_path.c_str(), argv.data(), envp.data());
  }
  // As long as the harness held this end open, reading the pipe would never report end of file,
  // and the leader's death would go unnoticed.
  close(report[1]);
  status_fd_ = report[0];
  // read_status_records() reads once per wake-up and must return at once when nothing is there.
  fcntl(status_fd_, F_SETFL, fcntl(status_fd_, F_GETFL) | O_NONBLOCK);
  last_output_ = Clock::now();

  auto deadline = Clock::now() + scaled(kBaseTimeout);
  while (pid_ < 0 && status_fd_ >= 0 && Clock::now() < deadline) pump(kPumpSlice);
  // Reached when no pid record came in time, or when the pipe closed first because the leader
  // failed before it could write one.
  if (pid_ < 0) throw std::runtime_error("the session leader did not start the program");
}

void PtyProcess::kill_everything() {
  if (pid_ > 0) {
    // The whole group, also when the program has ended but left children.
    kill(-pid_, SIGCONT);
    // A negative pid addresses the process group. SIGKILL also ends stopped processes.
    kill(-pid_, SIGKILL);
  }
  if (leader_pid_ > 0) {
    // After a normal end the leader leaves by itself. Otherwise it is still waiting for the
    // program and has to be killed, or the waitpid below might block.
    if (!status_.finished) kill(leader_pid_, SIGKILL);
    int ignored = 0;
    // Reaps the leader so that no zombie is left behind, and repeats if a signal interrupts the
    // wait.
    while (waitpid(leader_pid_, &ignored, 0) < 0 && errno == EINTR) {
    }
    leader_pid_ = -1;
  }
}

// ---------------------------------------------------------------------------
// PtyProcess: output and state

void PtyProcess::pump(Millis wait) {
  // One round of waiting: returns as soon as output or a status record arrives, or after the given
  // time. poll() skips negative descriptors, so this still works after hang_up() and after the
  // status pipe has closed.
  pollfd fds[2] = {{master_fd_, POLLIN, 0}, {status_fd_, POLLIN, 0}};
  int ready = poll(fds, 2, to_poll_ms(wait));
  if (ready <= 0) return;
  if ((fds[0].revents & POLLIN) != 0) {
    char buffer[4096];
    for (;;) {
      ssize_t got = read(master_fd_, buffer, sizeof buffer);
      if (got > 0) {
        std::string_view bytes(buffer, static_cast<size_t>(got));
        // The same bytes go to the raw log and to the screen, so wait_for_raw() and
        // wait_for_text() see the same stream.
        raw_.append(bytes);
        screen_.feed(bytes);
        last_output_ = Clock::now();
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // EAGAIN: all read for now
      }
    }
  }
  // Once the leader is gone a pipe may show POLLHUP without POLLIN. Testing for POLLIN alone would
  // miss the end and make poll() return at once each time. Output is handled first, so the screen
  // is up to date before a status change is noted.
  if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) read_status_records();
}

void PtyProcess::read_status_records() {
  StatusRecord records[16];
  ssize_t got = read(status_fd_, records, sizeof records);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // End of file: the leader has closed its end. After a normal finish this follows the final
  // record, and then only the descriptor is closed.
  if (got <= 0) {
    close(status_fd_);
    status_fd_ = -1;
    if (!status_.finished && pid_ < 0) return;  // start() reports the failure
    if (!status_.finished) {
      status_.finished = true;  // the session leader went away without a word
      drain_after_exit();
    }
    return;
  }
  // Several records can arrive together, for example the pid and an immediate exit. They are
  // handled in the order they were written.
  size_t count = static_cast<size_t>(got) / sizeof(StatusRecord);
  for (size_t i = 0; i < count; ++i) {
    const StatusRecord& record = records[i];
    if (record.kind == kRecordPid) {
      pid_ = record.value;
      continue;
    }
    int status = record.value;
    if (WIFSTOPPED(status)) stopped_ = true;
    if (WIFCONTINUED(status)) stopped_ = false;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      stopped_ = false;
      status_.finished = true;
      status_.exited = WIFEXITED(status);
      // -1 marks a program that was ended by a signal and so has no exit code; signal is 0 in the
      // opposite case.
      status_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      // Draining here, before control returns to a waiting loop, lets the wait functions treat
      // finished as a sign that no more output is coming.
      drain_after_exit();
    }
  }
}

void PtyProcess::drain_after_exit() {
  // Text the program wrote just before it ended can still be on its way
  // through the terminal's buffers: read until it has been quiet a moment.
  auto limit = Clock::now() + kDrainLimit;
  // Ends at whichever comes first: a quiet spell of 50 ms, a closed or failing terminal, or 2
  // seconds in all.
  while (Clock::now() < limit) {
    pollfd fd{master_fd_, POLLIN, 0};
    if (poll(&fd, 1, to_poll_ms(kDrainQuiet)) <= 0) break;
    char buffer[4096];
    ssize_t got = read(master_fd_, buffer, sizeof buffer);
    if (got > 0) {
      std::string_view bytes(buffer, static_cast<size_t>(got));
      raw_.append(bytes);
      screen_.feed(bytes);
      last_output_ = Clock::now();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;
    }
  }
}

void PtyProcess::send(std::string_view bytes) {
  // Only the default gap is stretched by the timeout scale; a gap set by the test is used exactly
  // as given.
  const Millis gap = options_.key_gap == kDefaultKeyGap ? scaled(kDefaultKeyGap) : options_.key_gap;
  // The gap runs from the end of the previous send. Output is read while waiting, so the program
  // is not held up by a full terminal buffer.
  auto ready = last_send_ + gap;
  while (Clock::now() < ready) pump(remaining(ready));
  size_t done = 0;
  auto deadline = Clock::now() + scaled(kBaseTimeout);
  while (done < bytes.size()) {
    ssize_t put = write(master_fd_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      // The terminal may take only part of the bytes; the next round sends the rest from this
      // offset.
      done += static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN && Clock::now() < deadline) {
      pump(Millis{10});  // the input queue is full: let the program catch up
    } else {
      // Any other error, or a queue still full at the deadline, is recorded as a test failure and
      // the remaining bytes are dropped. The function still returns normally.
      ADD_FAILURE() << "could not type " << escape_bytes(bytes) << ": " << std::strerror(errno)
                    << "\n"
                    << dump();
      break;
    }
  }
  last_send_ = Clock::now();
}

// Counts typed bytes the program has not read yet. In canonical mode Linux counts completed lines
// only, so a half-typed line gives 0. A failed query also gives 0.
size_t PtyProcess::unread_input() const {
  int count = 0;
  if (ioctl(slave_fd_, FIONREAD, &count) != 0) return 0;
  return static_cast<size_t>(std::max(count, 0));
}

bool PtyProcess::blocked_reading(const std::string& path) const {
  return blocked_on_file(SYS_read, path);
}

bool PtyProcess::blocked_writing(const std::string& path) const {
  return blocked_on_file(SYS_write, path);
}

// Tells whether the program is inside the given system call on the given file at this moment. A
// line starting "0 0x3" on x86-64, for instance, is a read on descriptor 3. The answer can change
// right after, so use it as a wait_until() condition.
bool PtyProcess::blocked_on_file(long call, const std::string& path) const {
  if (pid_ <= 0 || status_.finished) return false;
  const std::string proc = "/proc/" + std::to_string(pid_);
  // "NR ARG1 ..." while in a system call, "running" otherwise.
  std::ifstream syscall_file(proc + "/syscall");
  long number = -1;
  std::string first_argument;
  // "running" does not parse as a number, so a program outside any system call ends here too, as
  // does one in a different call.
  if (!(syscall_file >> number >> first_argument) || number != call) return false;
  const long fd = std::strtol(first_argument.c_str(), nullptr, 16);
  struct stat target {};
  struct stat open_file {};
  // Device and inode are compared rather than names, so a relative path, a symbolic link or a
  // second name for the file still matches.
  return stat(path.c_str(), &target) == 0 &&
         stat((proc + "/fd/" + std::to_string(fd)).c_str(), &open_file) == 0 &&
         target.st_dev == open_file.st_dev && target.st_ino == open_file.st_ino;
}

// Waits the full time without scaling it, even if the program ends before then.
void PtyProcess::read_for(Millis duration) {
  auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) pump(remaining(deadline));
}

::testing::AssertionResult PtyProcess::failure(std::string_view what, Millis timeout) const {
  return ::testing::AssertionFailure()
         << "timed out after " << scaled(timeout).count() << " ms waiting for " << what
         << " (program " << status_.describe() << ")\n"
         << dump();
}

::testing::AssertionResult PtyProcess::wait_until(const std::function<bool()>& done,
                                                  std::string_view what, Millis timeout) {
  // The condition is tested before the deadline, so it is checked at least once even with a zero
  // timeout, and once more after the last output was read.
  auto deadline = Clock::now() + scaled(timeout);
  for (;;) {
    if (done()) return ::testing::AssertionSuccess();
    // Once the program has ended and its output is read, nothing more comes.
    if (status_.finished || Clock::now() >= deadline) return failure(what, timeout);
    pump(std::min(remaining(deadline), kPumpSlice));
  }
}

::testing::AssertionResult PtyProcess::wait_for_text(std::string_view needle, Millis timeout) {
  return wait_until([&] { return screen_.find(needle).has_value(); },
                    "\"" + escape_bytes(needle) + "\" on the screen", timeout);
}

::testing::AssertionResult PtyProcess::wait_for_output(std::string_view needle, Millis timeout,
                                                       size_t from) {
  return wait_until(
      [&] { return screen_.transcript().find(needle, from) != std::string::npos; },
      "\"" + escape_bytes(needle) + "\" in the output after offset " + std::to_string(from),
      timeout);
}

::testing::AssertionResult PtyProcess::wait_for_raw(std::string_view needle, Millis timeout,
                                                    size_t from) {
  return wait_until([&] { return raw_.find(needle, from) != std::string::npos; },
                    "\"" + escape_bytes(needle) + "\" in the raw output", timeout);
}

::testing::AssertionResult PtyProcess::text_stays_absent(std::string_view needle, Millis duration,
                                                         size_t from) {
  // Looks at both views: the screen catches text put together by cursor moves, the transcript
  // catches text already overwritten. The offset limits only the transcript, so a needle still on
  // the screen fails at once. The duration is not scaled.
  auto deadline = Clock::now() + duration;
  for (;;) {
    if (screen_.find(needle) || screen_.transcript().find(needle, from) != std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << escape_bytes(needle) << "\" appeared\n"
                                           << dump();
    }
    // The program ending early counts as success, since nothing more can appear.
    if (status_.finished || Clock::now() >= deadline) return ::testing::AssertionSuccess();
    pump(std::min(remaining(deadline), kPumpSlice));
  }
}

::testing::AssertionResult PtyProcess::wait_for_idle(Millis quiet, Millis timeout) {
  auto deadline = Clock::now() + scaled(timeout);
  for (;;) {
    // Silence is measured from the last output, not from the call, so a program that has long been
    // quiet passes at once. With 200 ms asked for and 150 passed, the pump below waits 50 at most.
    auto silent = std::chrono::duration_cast<Millis>(Clock::now() - last_output_);
    if (silent >= quiet || status_.finished) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) {
      return failure("no output for " + std::to_string(quiet.count()) + " ms", timeout);
    }
    pump(std::min(remaining(deadline), quiet - silent));
  }
}

// On a timeout it returns a status with finished still false instead of failing; the caller has to
// check it.
ExitStatus PtyProcess::wait_for_exit(Millis timeout) {
  auto deadline = Clock::now() + scaled(timeout);
  while (!status_.finished && Clock::now() < deadline) {
    pump(std::min(remaining(deadline), kPumpSlice));
  }
  return status_;
}

::testing::AssertionResult PtyProcess::wait_for_stop(Millis timeout) {
  return wait_until([&] { return stopped_; }, "the program to stop", timeout);
}

void PtyProcess::send_signal(int sig) {
  // Goes to the program alone, not to its group. Nothing is sent after the end, when the pid could
  // already belong to another process.
  if (pid_ > 0 && !status_.finished) kill(pid_, sig);
}

void PtyProcess::resume() {
  // Continues the whole group, as a shell does with fg, so that children stopped along with the
  // program run again too.
  if (pid_ > 0 && !status_.finished) kill(-pid_, SIGCONT);
}

void PtyProcess::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // The screen changes first, so whatever the program redraws in answer to the signal is laid out
  // at the new size.
  screen_.resize(rows, cols);
  ioctl(master_fd_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the job
}

void PtyProcess::hang_up() {
  if (master_fd_ < 0) return;
  // Output still unread would be lost with the descriptor, so one round is read without waiting.
  pump(Millis{0});  // what the program wrote so far
  close(master_fd_);
  // Marks the master as gone for pump() and the destructor. Typing after this fails, since there
  // is no terminal left to write to.
  master_fd_ = -1;
}

size_t PtyProcess::count_in_output(std::string_view needle, size_t from) const {
  // An empty needle matches everywhere and the search would not move on, so it counts as 0.
  if (needle.empty()) return 0;
  size_t count = 0;
  const std::string& text = screen_.transcript();
  // Matches do not overlap: "aa" is counted once in "aaa", because the search resumes after the
  // end of each match.
  for (size_t at = text.find(needle, from); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

std::string PtyProcess::dump(size_t raw_tail) const {
  std::ostringstream out;
  ScreenPos cursor = screen_.cursor();
  out << "--- screen " << screen_.rows() << "x" << screen_.cols() << ", cursor row " << cursor.row
      << " col " << cursor.col << ", bells " << screen_.bell_count() << ", program "
      << status_.describe() << (stopped_ ? " (stopped)" : "") << " ---\n";
  for (int r = 0; r < screen_.rows(); ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    out << number << screen_.line(r) << "\n";
  }
  // With 5000 bytes of output and a tail of 2000 the start is 3000. Shorter output is shown whole,
  // without the unsigned subtraction wrapping.
  size_t start = raw_.size() > raw_tail ? raw_.size() - raw_tail : 0;
  out << "--- raw output, last " << raw_.size() - start << " of " << raw_.size() << " bytes ---\n"
      << escape_bytes(std::string_view(raw_).substr(start)) << "\n--- end ---";
  return out.str();
}

// ---------------------------------------------------------------------------
// Terminal modes

termios PtyProcess::current_modes() const {
  // Asks through the harness's own slave descriptor, which stays open, so the modes can still be
  // read after the program has ended.
  termios now{};
  tcgetattr(slave_fd_, &now);
  return now;
}

namespace {

struct FlagName {
  tcflag_t bit;
  const char* name;
};

// clang-format off
const FlagName kInputFlags[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"}, {IGNPAR, "IGNPAR"},   {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},   {ISTRIP, "ISTRIP"}, {INLCR, "INLCR"},     {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},   {IXON, "IXON"},     {IXANY, "IXANY"},     {IXOFF, "IXOFF"},
    {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"}};
// clang-format on
const FlagName kOutputFlags[] = {{OPOST, "OPOST"}, {ONLCR, "ONLCR"},   {OCRNL, "OCRNL"},
                                 {ONOCR, "ONOCR"}, {ONLRET, "ONLRET"}, {OFILL, "OFILL"}};
// clang-format off
const FlagName kLocalFlags[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"},   {ECHO, "ECHO"},     {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"},   {NOFLSH, "NOFLSH"}, {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOPRT, "ECHOPRT"}, {ECHOKE, "ECHOKE"}, {IEXTEN, "IEXTEN"},
    {FLUSHO, "FLUSHO"},   {PENDIN, "PENDIN"}};
// clang-format on

template <size_t N>
void describe_flags(std::string& out, const char* field, tcflag_t was, tcflag_t now,
                    const FlagName (&names)[N]) {
  // XOR leaves just the bits that differ. If ECHO was set and now is not, the line reads "c_lflag:
  // ECHO off (was on)".
  tcflag_t changed = was ^ now;
  if (changed == 0) return;
  std::string line = std::string(field) + ":";
  for (const FlagName& flag : names) {
    if ((changed & flag.bit) == 0) continue;
    line +=
        std::string(" ") + flag.name + ((now & flag.bit) != 0 ? " on (was off)" : " off (was on)");
    // Named bits are struck off as they are reported. What remains has no name in the table and is
    // shown in hexadecimal, so no change goes unreported.
    changed &= ~flag.bit;
  }
  if (changed != 0) {
    char other[64];
    std::snprintf(other, sizeof other, " other bits 0x%x changed", static_cast<unsigned>(changed));
    line += other;
  }
  if (!out.empty()) out += "; ";
  out += line;
}

}  // namespace

// Lists what differs from the modes taken before the program started. It covers input, output and
// local flags plus VMIN and VTIME; control flags and the other special characters are not
// compared.
std::string PtyProcess::terminal_modes_difference() const {
  termios now = current_modes();
  const termios& was = original_modes_;
  std::string out;
  describe_flags(out, "c_iflag", was.c_iflag, now.c_iflag, kInputFlags);
  describe_flags(out, "c_oflag", was.c_oflag, now.c_oflag, kOutputFlags);
  describe_flags(out, "c_lflag", was.c_lflag, now.c_lflag, kLocalFlags);
  for (auto [index, name] : {std::pair{VMIN, "VMIN"}, std::pair{VTIME, "VTIME"}}) {
    if (was.c_cc[index] != now.c_cc[index]) {
      if (!out.empty()) out += "; ";
      out += std::string(name) + " " + std::to_string(now.c_cc[index]) + " (was " +
             std::to_string(was.c_cc[index]) + ")";
    }
  }
  return out;
}

bool PtyProcess::terminal_modes_restored() const { return terminal_modes_difference().empty(); }

// ---------------------------------------------------------------------------
// FrozenClock

namespace {

// The instant libfaketime holds: 0.99 s into the second, so a program that
// sleeps to the next second looks again within a few milliseconds.
constexpr const char* kFrozenFraction = ".990";

}  // namespace

FrozenClock::FrozenClock(const std::string& start) {
  if (!set(start)) {
    throw std::runtime_error("cannot write the clock file " + file());
  }
}

// Advances by one second and carries over: 2026-12-31 23:59:59 becomes 2027-01-01 00:00:00.
// Returns false and keeps the old instant if it cannot be parsed or the file cannot be written.
bool FrozenClock::tick() {
  std::tm fields{};
  if (strptime(now_.c_str(), "%Y-%m-%d %H:%M:%S", &fields) == nullptr) return false;
  fields.tm_sec += 1;
  // timegm accepts a seconds field of 60 and normalises it. It works in UTC, so no daylight saving
  // change can shift the result.
  const std::time_t next = timegm(&fields);
  std::tm out{};
  gmtime_r(&next, &out);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
  return set(text);
}

// Prepares a run to read its time from the clock file. The program goes back to that file while it
// runs, so this object must outlive it.
void FrozenClock::apply(RunOptions& options) const {
  options.env.emplace_back("LD_PRELOAD", GPSALM_FAKETIME_LIBRARY);
  options.env.emplace_back("FAKETIME_TIMESTAMP_FILE", file());
  // libfaketime otherwise keeps the file's content for a while, and a tick() would not be seen
  // straight away.
  options.env.emplace_back("FAKETIME_NO_CACHE", "1");
  // The monotonic clock keeps running, so timeouts and sleeps measured with it still end while the
  // date stands still.
  options.env.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC", "1");
  // A FAKETIME variable would take precedence over the file. fake_time is cleared below for the
  // same reason, because environment() would add a second clock.
  options.unset_env.emplace_back("FAKETIME");
  options.fake_time.clear();
  // The file holds a local time without a zone, and tick() counts in UTC, so the program has to
  // run in UTC for the two to agree.
  options.tz = "UTC";
}

bool FrozenClock::set(const std::string& instant) {
  if (!dir_.write_file("faketime.rc.new", instant + kFrozenFraction + "\n")) return false;
  std::error_code error;
  // A rename within one directory replaces the file in a single step, so a program reading at that
  // moment gets the old instant or the new one, never an empty or half-written file.
  fs::rename(dir_.file_path("faketime.rc.new"), file(), error);
  if (error) return false;
  // Updated only after the file is in place, so now_ matches what the program can read even when a
  // step fails.
  now_ = instant;
  return true;
}

}  // namespace e2e
