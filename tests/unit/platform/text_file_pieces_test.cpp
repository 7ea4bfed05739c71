// Line pieces read a block at a time give exactly the pieces of the reader
// that took one character at a time (tests/reference): carriage returns
// dropped wherever they stand, a Ctrl-Z ending the file, pieces of at most
// limit - 1 characters, null characters kept, across block boundaries, from
// a file and from memory; and appends waiting in memory reach their file
// before a read of a FIFO that could wait.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "reference/lla_rereading_path.h"
#include "support/sp3_test_support.h"

namespace {

using Pieces = std::vector<std::string>;

Pieces pieces_of_reference(const std::string& path, int limit) {
  reference::LineFile file = reference::open_line_file(path.c_str());
  EXPECT_NE(file.stream, nullptr);
  // Pieces as strings: a null character ends what a caller sees of one.
  Pieces pieces;
  std::vector<char> buffer(static_cast<size_t>(limit) + 1);
  while (reference::read_line(&file, buffer.data(), limit)) pieces.emplace_back(buffer.data());
  reference::close_line_file(&file);
  return pieces;
}

// The pieces as read_text_line gives them (strings, so a null character
// ends what the caller sees, as with the reference).
Pieces pieces_of_text_file(TextFile* file, int limit) {
  Pieces pieces;
  std::vector<char> buffer(static_cast<size_t>(limit) + 1);
  while (read_text_line(file, buffer.data(), limit)) pieces.emplace_back(buffer.data());
  EXPECT_FALSE(read_text_line(file, buffer.data(), limit));  // stays at its end
  close_text_file(file);
  return pieces;
}

// The pieces as read_text_piece gives them, null characters and all.
std::string joined_pieces(const std::string& path, size_t max_length) {
  TextFile* file = open_text_file(path.c_str(), "r");
  EXPECT_NE(file, nullptr);
  std::string all;
  TextPiece piece{};
  while (read_text_piece(file, max_length, &piece)) {
    EXPECT_GT(piece.length, 0u);
    EXPECT_LE(piece.length, max_length);
    all.append(piece.text, piece.length);
    all += '|';
  }
  close_text_file(file);
  return all;
}

// What the bytes of a file come to: carriage returns dropped, cut at the
// first Ctrl-Z, each piece followed by '|'.
std::string expected_joined(const std::string& bytes, size_t max_length) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }
  std::string all;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = std::min(max_length, text.size() - at);
    const size_t line_feed = text.find('\n', at);
    if (line_feed != std::string::npos && line_feed < at + length) length = line_feed - at + 1;
    all += text.substr(at, length) + '|';
    at += length;
  }
  return all;
}

class TextPieces : public sp3_test::ReportTest {};

TEST_F(TextPieces, RandomBytesGiveTheReferencePiecesAcrossBlocks) {
  // Files of up to 600 KB (several read blocks) of short and long lines,
  // carriage returns anywhere, null characters, and now and then a Ctrl-Z.
  std::mt19937 random(11);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes;
    const size_t size = static_cast<size_t>(pick(1, 600000));
    while (bytes.size() < size) {
      const int kind = pick(0, 99);
      if (kind < 8) {
        bytes += '\n';
      } else if (kind < 11) {
        bytes += '\r';
      } else if (kind < 12) {
        bytes += '\0';
      } else if (kind < 13 && round % 3 == 0 && pick(0, 200) == 0) {
        bytes += '\x1a';
      } else if (kind < 15) {
        bytes += std::string(static_cast<size_t>(pick(150, 400)), 'L') + "\r\n";
      } else {
        bytes += static_cast<char>(pick(32, 126));
      }
    }
    sp3_test::write_text("bytes.txt", bytes);
    for (int limit : {190, 2, 7, 400}) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      const Pieces expected = pieces_of_reference("bytes.txt", limit);
      EXPECT_EQ(pieces_of_text_file(open_text_file("bytes.txt", "r"), limit), expected);
      EXPECT_EQ(pieces_of_text_file(open_memory_file(bytes.data(), bytes.size()), limit), expected);
      const size_t max_length = static_cast<size_t>(limit - 1);
      EXPECT_EQ(joined_pieces("bytes.txt", max_length), expected_joined(bytes, max_length));
    }
    if (HasFailure()) return;
  }
}

TEST_F(TextPieces, PiecesThatStraddleABlockBoundary) {
  // The read block is 128 KB: lines whose 189th character, carriage return
  // or line feed falls on either side of that boundary, for a few offsets.
  constexpr size_t kBlock = 128 * 1024;
  for (size_t shift : {0u, 1u, 2u, 100u, 188u, 189u, 190u}) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    std::string bytes(kBlock - shift, 'a');
    for (size_t at = 60; at < bytes.size(); at += 61) bytes[at] = '\n';
    bytes += std::string(300, 'b') + "\r\n" + "\r" + "c\r\r\n" + std::string(189, 'd') + "\n";
    sp3_test::write_text("bytes.txt", bytes);
    EXPECT_EQ(pieces_of_text_file(open_text_file("bytes.txt", "r"), 190),
              pieces_of_reference("bytes.txt", 190));
    EXPECT_EQ(joined_pieces("bytes.txt", 189), expected_joined(bytes, 189));
  }
}

TEST_F(TextPieces, PendingLinesReachTheirFileBeforeAReadThatCanWait) {
  // A FIFO as the input, with its writer open and one line in it: after
  // that line the next read would wait, so the rows appended so far (whole
  // lines only) are written before it.
  ASSERT_EQ(mkfifo("input", 0600), 0);
  TextFile* out = open_text_file("out.csv", "a");
  ASSERT_NE(out, nullptr);
  // Opening one end of a FIFO waits for the other: a reader opened without
  // waiting lets the writer open, then the file opens its own end.
  const int read_end = ::open("input", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(read_end, 0);
  std::FILE* writer = std::fopen("input", "w");
  ASSERT_NE(writer, nullptr);
  TextFile* in = open_text_file("input", "r");
  ::close(read_end);
  ASSERT_NE(in, nullptr);
  std::fputs("first line\n", writer);
  std::fflush(writer);
  char line[190];
  ASSERT_TRUE(text_file_printf(out, "row 1\nrow 2\npart of row 3"));
  EXPECT_EQ(sp3_test::read_text("out.csv"), "");  // still in memory
  // The first read finds the line; the file's rows go out before it.
  ASSERT_TRUE(read_text_line(in, line, sizeof line));
  EXPECT_EQ(std::string(line), "first line\n");
  EXPECT_EQ(sp3_test::read_text("out.csv"), "row 1\nrow 2\n");
  std::fclose(writer);
  EXPECT_FALSE(read_text_line(in, line, sizeof line));
  close_text_file(in);
  EXPECT_TRUE(close_text_file(out));
  EXPECT_EQ(sp3_test::read_text("out.csv"), "row 1\nrow 2\npart of row 3");
}

}  // namespace
