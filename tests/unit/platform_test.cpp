// Key decoding from terminal bytes, and the text-file line discipline.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"

namespace {

struct KeyCase {
  const char* bytes;
  size_t consumed;
  bool special;  // a function or cursor key: one key, never ESC
};

TEST(KeyDecoder, SequencesAreOneKeyThatIsNotEscape) {
  const KeyCase cases[] = {
      {"\x1b[A", 3, true},       // cursor up
      {"\x1b[D", 3, true},       // cursor left
      {"\x1bOP", 3, true},       // F1 (SS3)
      {"\x1b[11~", 5, true},     // F1 (CSI)
      {"\x1b[1;5C", 6, true},    // ctrl + right
      {"\x1b[3~x", 4, true},     // delete, then another key
      {"\x1b[200~", 6, true},    // bracketed paste start
      {"\x1bx", 2, true},        // alt + x
      {"\x1b[", 2, true},        // incomplete CSI taken whole
      {"\x1b", 1, false},        // a lone ESC
      {"\x1b\x1b", 1, false},    // two quick ESCs are two keys
      {"\x1b\x1b[A", 1, false},  // ESC, then a cursor key
      {"a", 1, false},
      {"1\x1b[A", 1, false},
  };
  for (const KeyCase& c : cases) {
    std::string bytes = c.bytes;
    size_t consumed = 0;
    int key = decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         &consumed);
    EXPECT_EQ(consumed, c.consumed) << "bytes of length " << bytes.size();
    EXPECT_EQ(key >= kKeySpecial, c.special) << bytes.substr(1);
    if (!c.special) {
      EXPECT_EQ(key, static_cast<unsigned char>(bytes[0]));
    }
    EXPECT_NE(c.special && key == kKeyEscape, true);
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

TEST(TextFile, LinePieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(read_pieces(""), Pieces{});
  EXPECT_EQ(read_pieces("a\nb"), (Pieces{"a\n", "b"}));
  EXPECT_EQ(read_pieces("a\r\n\r\nb\r\n"), (Pieces{"a\n", "\n", "b\n"}));
  EXPECT_EQ(read_pieces("a\rb\n"), (Pieces{"ab\n"}));
  EXPECT_EQ(read_pieces("a\nb\x1a" "c\nd\n"), (Pieces{"a\n", "b"}));
  EXPECT_EQ(read_pieces("\x1a" "a\n"), Pieces{});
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
  char path[] = "/tmp/gpsalm-end-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  TextFile* file = open_text_file(path, "a");
  ASSERT_NE(file, nullptr);
  text_file_printf(file, "first row\nsecond ");
  text_file_printf(file, "row, still open");
  close_all_files();  // what every way out of the program does
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  EXPECT_EQ(text, "first row\n");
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
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
