// Key decoding from terminal bytes, the answer's line editing, the output
// path's text shaping, terminal capabilities, and the text-file line discipline.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "platform/terminal_caps.h"
#include "platform/terminal_output.h"
#include "platform/text_file.h"
#include "support/whole_files.h"

namespace {

// Bytes made readable for a message.
std::string readable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += (c == '\x1b') ? std::string("\\e") : std::string(1, c);
  return out;
}

struct KeyCase {
  const char* bytes;
  size_t consumed;
  bool special;  // a function or cursor key: one key, never ESC
};

TEST(KeyDecoder, OnlyCsiAndSs3OpenASequence) {
  // clang-format off
  const KeyCase cases[] = {
      {"\x1b[A", 3, true},       // cursor up
      {"\x1b[D", 3, true},       // cursor left
      {"\x1bOP", 3, true},       // F1 (SS3)
      {"\x1b[11~", 5, true},     // F1 (CSI)
      {"\x1b[1;5C", 6, true},    // ctrl + right
      {"\x1b[3~x", 4, true},     // delete, then another key
      {"\x1b[200~", 6, true},    // bracketed paste start
      {"\x1b[[A", 4, true},      // F1 on the Linux console
      {"\x1b[[E1", 4, true},     // F5 on the Linux console, then a key
      {"\x1b[[", 3, true},       // incomplete Linux console key taken whole
      {"\x1b[", 2, true},        // incomplete CSI taken whole
      {"\x1bO", 2, true},        // bare SS3 taken whole
      {"\x1bx", 1, false},       // ESC, then x: two keys, not one Alt key
      {"\x1b" "7", 1, false},    // ESC typed just before a menu key
      {"\x1b\r", 1, false},
      {"\x1b", 1, false},        // a lone ESC
      {"\x1b\x1b", 1, false},    // two quick ESCs are two keys
      {"\x1b\x1b[A", 1, false},  // ESC, then a cursor key
      {"a", 1, false},
      {"1\x1b[A", 1, false},
      {"\xc3\xa9", 1, false},    // a UTF-8 character comes a byte at a time
  };
  // clang-format on
  for (const KeyCase& c : cases) {
    std::string bytes = c.bytes;
    SCOPED_TRACE(bytes.substr(1));
    size_t consumed = 0;
    int key =
        decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &consumed);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(key >= kKeySpecial, c.special);
    if (!c.special) {
      EXPECT_EQ(key, static_cast<unsigned char>(bytes[0]));
    }
  }
}

// Whether the reader waits for more bytes: only while a sequence can still
// grow, so a lone ESC followed by another key never waits.
TEST(KeyDecoder, IncompleteOnlyWhileASequenceCanGrow) {
  // clang-format off
  const std::pair<const char*, bool> cases[] = {
      {"\x1b", true},   {"\x1b[", true},   {"\x1b[1;5", true}, {"\x1bO", true},
      {"\x1b[[", true},  {"\x1b[[A", false},
      {"\x1b[A", false}, {"\x1bOP", false}, {"\x1bx", false},  {"\x1b\x1b", false},
      {"a", false},      {"", false},
  };
  // clang-format on
  for (const auto& [text, incomplete] : cases) {
    const std::string bytes = text;
    EXPECT_EQ(
        key_sequence_incomplete(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
        incomplete)
        << readable(bytes);
  }
}

TEST(KeyDecoder, EscapeDelayFromEscdelay) {
  // clang-format off
  const std::pair<const char*, int> cases[] = {
      {nullptr, 100}, {"", 100},     {"25", 25},   {"0", 0},        {"1000", 1000},
      {"10000", 10000}, {"10001", 100}, {"-5", 100}, {"abc", 100}, {"50ms", 100},
  };
  // clang-format on
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(escape_delay_ms(value), expected) << (value != nullptr ? value : "(unset)");
  }
}

// ---------------------------------------------------------------- line editing

LineEditKeys default_keys() { return {0x7F, 0x15, 0x17, 0x04, 0x12}; }

struct EditCase {
  const char* name;
  std::vector<int> keys;
  std::string line;  // after the keys
  std::string echo;  // what the terminal was sent
  LineEdit last;     // the outcome of the last key
};

TEST(LineEditor, KeysEditTheAnswerAndEchoIt) {
  const EditCase cases[] = {
      {"digits", {'1', '2'}, "12", "12", LineEdit::editing},
      {"enter ends it", {'7', '\r'}, "7", "7\n", LineEdit::done},
      {"line feed ends it", {'7', '\n'}, "7", "7\n", LineEdit::done},
      {"erase (DEL)", {'8', 0x7F, '5'}, "5", "8\b \b5", LineEdit::editing},
      {"backspace erases too", {'8', 0x08}, "", "8\b \b", LineEdit::editing},
      {"erase on an empty line", {0x7F}, "", "", LineEdit::editing},
      {"kill", {'1', '2', 0x15}, "", "12\b \b\b \b", LineEdit::editing},
      {"word erase", {'1', ' ', '2', '3', 0x17}, "1 ", "1 23\b \b\b \b", LineEdit::editing},
      {"end of file on an empty line", {0x04}, "", "", LineEdit::end_of_file},
      {"end of file ends the answer as it stands", {'3', 0x04}, "3", "3", LineEdit::end_of_file},
      {"reprint", {'4', 0x12}, "4", "4", LineEdit::redraw},
      {"control keys ignored", {0x01, 0x1C, '9'}, "9", "9", LineEdit::editing},
      {"ESC abandons the answer", {'1', '2', kKeyEscape}, "", "12", LineEdit::escape},
      {"ESC on an empty line", {kKeyEscape}, "", "", LineEdit::escape},
      {"cursor keys ignored", {kKeySpecial + 'A', '9'}, "9", "9", LineEdit::editing},
      {"UTF-8 erased whole", {0xC3, 0xA9, 0x7F}, "", "\xc3\xa9\b \b", LineEdit::editing},
      {"past the limit dropped", {'1', '2', '3', '4', '5'}, "1234", "1234", LineEdit::editing},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    std::string echo;
    LineEdit last = LineEdit::editing;
    for (int key : c.keys) last = edit_line(&line, 4, key, default_keys(), &echo);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(last, c.last);
  }
}

TEST(LineEditor, TheTerminalsOwnCharactersAreUsed) {
  // stty erase ^H kill ^X werase ^B eof ^E: DEL still erases, ^U no longer kills.
  const LineEditKeys keys{0x08, 0x18, 0x02, 0x05, 0x12};
  std::string line;
  std::string echo;
  for (int key : {int{'1'}, int{'2'}, int{'3'}, 0x15, 0x18}) edit_line(&line, 10, key, keys, &echo);
  EXPECT_EQ(line, "");
  for (int key : {int{'4'}, int{' '}, int{'5'}, 0x02}) edit_line(&line, 10, key, keys, &echo);
  EXPECT_EQ(line, "4 ");
  EXPECT_EQ(edit_line(&line, 10, 0x05, keys, &echo), LineEdit::end_of_file);
  EXPECT_EQ(edit_line(&line, 10, 0x04, keys, &echo), LineEdit::editing);  // ^D is no longer EOF
}

// ---------------------------------------------------------------- output shaping

struct ShapeCase {
  const char* name;
  const char* text;
  bool console;
  bool cursor_codes;
  int cut_width;
  bool in_frame;
  const char* out;
  int column;  // afterwards
};

TEST(TerminalOutput, ShapesTextForTheTerminal) {
  // clang-format off
  const ShapeCase cases[] = {
      {"plain text moves the column", "abc", false, true, 0, false, "abc", 3},
      {"standard-output line feed ends the line", "ab\ncd", false, true, 0, false, "ab\ncd", 2},
      {"console line feed moves down only", "ab\ncd", true, true, 0, false, "ab\x1b" "Dcd", 4},
      {"console line feed without cursor codes", "ab\ncd", true, false, 0, false, "ab\ncd", 2},
      {"carriage return", "abc\r", false, true, 0, false, "abc\r", 0},
      {"tab to the next stop", "SatId\t01", false, true, 0, false, "SatId\t01", 10},
      {"cut at the width", "abcdefgh\nxy", false, true, 5, false, "abcde\nxy", 2},
      {"a tab past the width", "abcd\tx", false, true, 5, false, "abcd\t", 5},
      {"UTF-8 counts characters", "\xc3\xa9\xc3\xa9\xc3\xa9", false, true, 2, false,
       "\xc3\xa9\xc3\xa9", 2},
      {"frame lines cleared to their end", "ab\ncd\n", false, true, 0, true,
       "ab\x1b[K\ncd\x1b[K\n", 0},
      {"a full frame line is not cleared", "abcdef\nxy\n", false, true, 4, true,
       "abcd\nxy\x1b[K\n", 0},
      {"no clearing without cursor codes", "ab\n", false, false, 0, true, "ab\n", 0},
      {"the bell takes no column", "a\ab", false, true, 0, false, "a\ab", 2},
      {"backspace", "ab\b", false, true, 0, false, "ab\b", 1},
  };
  // clang-format on
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OutputShape shape;
    shape.cursor_codes = c.cursor_codes;
    shape.cut_width = c.cut_width;
    shape.in_frame = c.in_frame;
    std::string out;
    shape_text(&shape, c.text, c.console, &out);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(shape.column, c.column);
  }
}

TEST(TerminalOutput, ColumnCarriesAcrossPieces) {
  OutputShape shape;
  shape.cut_width = 6;
  std::string out;
  shape_text(&shape, "abcd", false, &out);
  shape_text(&shape, "efgh", false, &out);
  shape_text(&shape, "\nij", false, &out);
  EXPECT_EQ(out, "abcdef\nij");
  EXPECT_EQ(shape.column, 2);
}

// ---------------------------------------------------------------- terminal capabilities

struct CapsCase {
  const char* term;
  TerminfoEntry entry;
  bool cursor_codes;
  bool colour_codes;
};

TEST(TerminalCaps, AnsiCodesOnlyWhereTheEntryShowsThem) {
  const char* xterm_setaf = "\x1b[3%p1%dm";
  // clang-format off
  const CapsCase cases[] = {
      {"xterm",
       {"\x1b[H\x1b[2J", "\x1b[K", "\x1b[J", "\x1b[%i%p1%d;%p2%dH", xterm_setaf, 8}, true, true},
      {"xterm-256color",
       {"\x1b[H\x1b[2J", "\x1b[K", "\x1b[J", "\x1b[%i%p1%d;%p2%dH", xterm_setaf, 256}, true,
       true},
      {"vt100 (no colours, padding)",
       {"\x1b[H\x1b[J$<50>", "\x1b[K$<3>", "\x1b[J$<50>", "\x1b[%i%p1%d;%p2%dH$<5>", nullptr, -1},
       true, false},
      {"vt52", {"\x1bH\x1bJ", "\x1bK", "\x1bJ", "\x1bY%p1%' '%+%c%p2%' '%+%c", nullptr, -1}, false,
       false},
      {"dumb", {nullptr, nullptr, nullptr, nullptr, nullptr, -1}, false, false},
      {"colours but no cursor codes", {nullptr, nullptr, nullptr, nullptr, xterm_setaf, 8}, false,
       false},
      {"two colours", {"\x1b[H\x1b[2J", "\x1b[K", "\x1b[J", "\x1b[%d;%dH", xterm_setaf, 2}, true,
       false},
  };
  // clang-format on
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalCaps caps = caps_from_terminfo(c.entry);
    EXPECT_EQ(caps.cursor_codes, c.cursor_codes);
    EXPECT_EQ(caps.colour_codes, c.colour_codes);
  }
}

std::vector<std::string> read_pieces(const std::string& text) {
  TextFile* file = open_memory_file(text.data(), text.size());
  std::vector<std::string> pieces;
  char buffer[200];
  while (read_text_line(file, buffer, 190)) pieces.emplace_back(buffer);
  EXPECT_FALSE(read_text_line(file, buffer, 190));  // stays at its end
  close_text_file(file);
  return pieces;
}

TEST(TerminalCaps, Utf8ComesFromTheLocaleEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_TRUE(locale_is_utf8());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(locale_is_utf8());
  setenv("LC_ALL", "no_such_locale.UTF-8", 1);
  EXPECT_FALSE(locale_is_utf8());
  if (saved != nullptr) {
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(TextFile, LinePieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(read_pieces(""), Pieces{});
  EXPECT_EQ(read_pieces("a\nb"), (Pieces{"a\n", "b"}));
  EXPECT_EQ(read_pieces("a\r\n\r\nb\r\n"), (Pieces{"a\n", "\n", "b\n"}));
  EXPECT_EQ(read_pieces("a\rb\n"), (Pieces{"ab\n"}));
  EXPECT_EQ(read_pieces("a\nb\x1a"
                        "c\nd\n"),
            (Pieces{"a\n", "b"}));
  EXPECT_EQ(read_pieces("\x1a"
                        "a\n"),
            Pieces{});
  std::string long_line = std::string(400, 'x') + "\n";
  EXPECT_EQ(read_pieces(long_line),
            (Pieces{std::string(189, 'x'), std::string(189, 'x'), std::string(22, 'x') + "\n"}));
  EXPECT_EQ(read_pieces(std::string(189, 'y') + "\n"), (Pieces{std::string(189, 'y'), "\n"}));
}

TEST(TextFile, CloseAllClosesEveryOpenFile) {
  const char text[] = "x\n";
  TextFile* a = open_memory_file(text, 2);
  TextFile* b = open_memory_file(text, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  close_all_files();
  // Both are gone; a fresh file still works after the registry emptied.
  TextFile* c = open_memory_file(text, 2);
  char buffer[8];
  EXPECT_TRUE(read_text_line(c, buffer, 8));
  EXPECT_TRUE(close_text_file(c));
}

TEST(TextFile, WriteFailureIsReported) {
  TextFile* full = open_text_file("/dev/full", "a");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  text_file_printf(full, "%s\n", "a row");
  EXPECT_FALSE(close_text_file(full));  // the buffered row cannot be written
}

TEST(TextFile, EndingMidLineWritesOnlyWholeLines) {
  // Every way out of the program: a regular file gets its whole lines,
  // whether or not the end may wait for a file.
  for (void (*close_all)() : {close_all_files, close_all_files_without_waiting}) {
    char path[] = "/tmp/gpsalm-end-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TextFile* file = open_text_file(path, "a");
    ASSERT_NE(file, nullptr);
    text_file_printf(file, "first row\nsecond ");
    text_file_printf(file, "row, still open");
    close_all();
    const std::string text = read_text(path);
    std::remove(path);
    EXPECT_EQ(text, "first row\n");
  }
}

TEST(TextFile, EndingOnASignalGivesUpAFifoNobodyReads) {
  char dir[] = "/tmp/gpsalm-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/report";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  TextFile* file = open_text_file(path.c_str(), "a");
  ASSERT_NE(file, nullptr);
  // More whole lines than the FIFO holds: a blocking write would wait for ever.
  for (int row = 0; row < 1000; ++row) text_file_printf(file, "row %03d,0.123456\n", row);
  close_all_files_without_waiting();
  char bytes[8192];
  const ssize_t got = read(reader, bytes, sizeof bytes);
  close(reader);
  std::remove(path.c_str());
  rmdir(dir);
  EXPECT_GT(got, 0);
  EXPECT_LE(got, 4096);
}

TEST(TextFile, FullDiskLeavesOnlyWholeLines) {
  // A file-size limit stands in for a full disk: the write that crosses it is
  // cut short, and the file must keep whole lines only.
  char path[] = "/tmp/gpsalm-full-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  TextFile* file = open_text_file(path, "a");
  ASSERT_NE(file, nullptr);
  int accepted = 0;
  for (int row = 0; row < 100; ++row) {
    // A row in two pieces, as the reports write them.
    bool ok = text_file_printf(file, "row %03d,", row) &&
              text_file_printf(file, "%s\n", "0.123456,7.654321") && text_file_commit(file);
    if (!ok) break;
    ++accepted;
  }
  bool closed = close_text_file(file);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_LT(accepted, 100);
  EXPECT_FALSE(closed);
  const std::string text = read_text(path);
  std::remove(path);
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 1000u);
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "row %03d,0.123456,7.654321", count);
    EXPECT_EQ(line, expected);
    ++count;
  }
  EXPECT_EQ(count, accepted);  // every row accepted is in the file, whole
}

}  // namespace
