// Compressed input files, recognised by their first bytes: every form gives
// the pieces of the plain file; damage and a cut end the reading with the
// text before kept and libarchive's message; empty files, bare magic numbers,
// texts that only look compressed; a peek; a FIFO fed a byte at a time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "compressed_form.h"
#include "platform/text_file.h"
#include "support/work_folder.h"

namespace {

using make_examples::Compression;
using make_examples::compression_name;
using make_examples::kCompressions;

const std::string kDataDir = GPSALM_DATA_DIR;
// A real SP3 file of 245 KB: its text spans two read blocks of 128 KB.
const std::string kSp3File = kDataDir + "/sp3c_igs_w2379_day1_20250811.sp3";

// The most text one block of libarchive's gzip, compress and xz readers
// holds, and so the most lost before damage.
constexpr size_t kLibarchiveBlock = 64 * 1024;

std::string compressed(const std::string& text, Compression compression) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(make_examples::compressed_form(text, compression, &bytes, &error)) << error;
  return bytes;
}

// What a reading gave: the text, the pieces each followed by '|', and what
// the file says of its compression and of an early end ("" for none).
struct Reading {
  std::string text;
  std::string pieces;
  std::string compression;
  std::string error;
};

Reading read_all(TextFile* file, size_t max_length) {
  Reading reading;
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return reading;
  TextPiece piece{};
  while (read_text_piece(file, max_length, &piece)) {
    reading.text.append(piece.text, piece.length);
    reading.pieces.append(piece.text, piece.length);
    reading.pieces += '|';
  }
  if (const char* compression = text_file_compression(file)) reading.compression = compression;
  if (const char* error = text_file_error(file)) reading.error = error;
  close_text_file(file);
  return reading;
}

Reading read_bytes_as_file(const std::string& bytes, size_t max_length = 189) {
  write_text("input", bytes);
  return read_all(open_text_file("input", "r"), max_length);
}

Reading read_bytes_in_memory(const std::string& bytes, size_t max_length = 189) {
  return read_all(open_memory_file(bytes.data(), bytes.size()), max_length);
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

class CompressedInput : public WorkFolderTest {};

TEST_F(CompressedInput, EveryFormGivesThePiecesOfThePlainFile) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The line rules inside: carriage returns dropped, lines over the piece
  // length cut, null characters kept, a Ctrl-Z ending the text.
  const std::string rules = "first\r\nsecond\r\r\n" + std::string(400, 'L') + "\r\n" +
                            std::string("with \0 null\n", 12) + "last\x1a" + "never read\n";
  const std::vector<Case> cases = {{"real SP3 file", read_text(kSp3File)}, {"line rules", rules}};
  ASSERT_GT(cases[0].text.size(), 200000u);
  for (const Case& c : cases) {
    for (Compression compression : kCompressions) {
      const std::string bytes = compressed(c.text, compression);
      for (size_t max_length : {size_t{189}, size_t{7}}) {
        SCOPED_TRACE(std::string(c.name) + ", " + compression_name(compression) + ", pieces of " +
                     std::to_string(max_length));
        const Reading plain = read_bytes_as_file(c.text, max_length);
        const Reading from_file = read_bytes_as_file(bytes, max_length);
        EXPECT_EQ(from_file.compression, compression_name(compression));
        EXPECT_EQ(from_file.error, "");
        EXPECT_TRUE(from_file.pieces == plain.pieces) << "the pieces differ";
        const Reading from_memory = read_bytes_in_memory(bytes, max_length);
        EXPECT_EQ(from_memory.error, "");
        EXPECT_TRUE(from_memory.pieces == plain.pieces) << "the pieces from memory differ";
      }
    }
  }
  // The rules did act inside: the carriage returns and the text after the
  // Ctrl-Z are gone.
  const std::string inside = read_bytes_in_memory(compressed(rules, Compression::gzip)).text;
  EXPECT_EQ(inside.find('\r'), std::string::npos);
  EXPECT_EQ(inside.find("never"), std::string::npos);
  EXPECT_NE(inside.find("last"), std::string::npos);
}

TEST_F(CompressedInput, ACutOrDamagedStreamEndsTheTextWithLibarchivesMessage) {
  const std::string text = read_text(kSp3File);
  struct Case {
    const char* name;
    Compression compression;
    double keep;        // the part of the compressed bytes kept
    size_t drop;        // bytes dropped from the end instead, when keep is 0
    const char* error;  // how the message starts; "" for none
  };
  const std::vector<Case> cases = {
      {"gzip cut in the middle", Compression::gzip, 0.5, 0,
       "gzip data damaged or cut short: truncated gzip input"},
      {"gzip cut in its trailer", Compression::gzip, 0.0, 4, "gzip data damaged or cut short"},
      {"bzip2 cut in the middle", Compression::bzip2, 0.5, 0,
       "bzip2 data damaged or cut short: truncated bzip2 input"},
      {"xz cut in the middle", Compression::xz, 0.5, 0, "xz data damaged or cut short: "},
      // The compress format has no end mark and no check: a cut file is a
      // shorter text, and nothing says so.
      {"compress cut in the middle", Compression::compress, 0.5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = compressed(text, c.compression);
    const size_t kept = c.keep > 0.0
                            ? static_cast<size_t>(static_cast<double>(whole.size()) * c.keep)
                            : whole.size() - c.drop;
    const Reading reading = read_bytes_as_file(whole.substr(0, kept));
    if (c.error[0] == '\0') {
      EXPECT_EQ(reading.error, "");
    } else {
      EXPECT_TRUE(starts_with(reading.error, c.error)) << reading.error;
    }
    EXPECT_LT(reading.text.size(), text.size());
    EXPECT_TRUE(starts_with(text, reading.text)) << "the text given is not the file's start";
  }
}

// A gzip file of two members, the second damaged or cut: the first member's
// text is all there before the damage, so what is given shows what is lost
// before it: at most the block libarchive was decoding.
TEST_F(CompressedInput, TheTextLostBeforeDamageIsLessThanOneBlock) {
  const std::string first = read_text(kSp3File);
  const std::string second = first;
  const std::string first_member = compressed(first, Compression::gzip);
  std::string second_member = compressed(second, Compression::gzip);
  // A gzip header without a name or extras is 10 bytes; the deflate data
  // starts after it with its first block's header: bit 0 the last-block
  // flag, bits 1 and 2 the block type, of which 3 is reserved (RFC 1951).
  ASSERT_EQ(second_member[3], '\0') << "the gzip header has optional fields";
  constexpr size_t kDeflateStart = 10;
  std::string damaged = second_member;
  damaged[kDeflateStart] = static_cast<char>(damaged[kDeflateStart] | 0x06);
  ASSERT_NE(damaged[kDeflateStart], second_member[kDeflateStart]);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"second member with a reserved block type", first_member + damaged,
       "gzip data damaged or cut short: gzip decompression failed"},
      {"second member cut after its first bytes", first_member + second_member.substr(0, 1000),
       "gzip data damaged or cut short: truncated gzip input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = read_bytes_as_file(c.bytes);
    EXPECT_EQ(reading.error, c.error);
    EXPECT_TRUE(starts_with(first + second, reading.text)) << "the text given is not the start";
    EXPECT_GE(reading.text.size() + kLibarchiveBlock, first.size());
    EXPECT_LT(reading.text.size(), first.size() + kLibarchiveBlock);
  }
  // Both members whole: both texts, one after the other.
  EXPECT_EQ(read_bytes_as_file(first_member + second_member).text, first + second);
}

TEST_F(CompressedInput, TheGzipTrailerIsNotChecked) {
  // libarchive's gzip reader skips the CRC-32 and the length in the last 8
  // bytes: a file whose trailer is wrong reads whole and without an error.
  const std::string text = read_text(kSp3File);
  std::string bytes = compressed(text, Compression::gzip);
  for (size_t k = bytes.size() - 8; k < bytes.size(); ++k) bytes[k] = static_cast<char>(~bytes[k]);
  const Reading reading = read_bytes_as_file(bytes);
  EXPECT_EQ(reading.error, "");
  EXPECT_TRUE(reading.text == text);
}

TEST_F(CompressedInput, AnEmptyCompressedFileIsAnEmptyText) {
  for (Compression compression : kCompressions) {
    SCOPED_TRACE(compression_name(compression));
    const std::string bytes = compressed("", compression);
    ASSERT_FALSE(bytes.empty());
    const Reading reading = read_bytes_as_file(bytes);
    EXPECT_EQ(reading.compression, compression_name(compression));
    EXPECT_EQ(reading.pieces, "");
    EXPECT_EQ(reading.error, "");
  }
}

TEST_F(CompressedInput, AFileOfOnlyTheMagicBytesIsAnError) {
  struct Case {
    const char* compression;
    std::string bytes;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"gzip", "\x1f\x8b"},
      {"compress", "\x1f\x9d"},
      {"xz", std::string("\xfd" "7zXZ\0", 6)},
      // bzip2: its name, the block size and the magic of a first block.
      {"bzip2", "BZh91AY&SY"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression);
    const Reading reading = read_bytes_as_file(c.bytes);
    EXPECT_EQ(reading.compression, c.compression);
    EXPECT_EQ(reading.pieces, "");
    const std::string error_start = std::string(c.compression) + " data damaged or cut short";
    EXPECT_TRUE(starts_with(reading.error, error_start)) << reading.error;
  }
}

TEST_F(CompressedInput, TextsThatOnlyBeginLikeACompressionStayText) {
  // clang-format off
  const std::vector<std::string> texts = {
      "BZh is read as a text\n", "BZh9 a block size and no block\n", "BZh",
      std::string("\x1f"), "\x1f" "A text after a control character\n",
      "\xfd" "7zX not quite xz\n"};
  // clang-format on
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Reading reading = read_bytes_as_file(text);
    EXPECT_EQ(reading.compression, "");
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.text, text);
  }
}

TEST_F(CompressedInput, APeekShowsTheTextToComeWithoutTakingIt) {
  const std::string text = "line one\r\nline two\n" + std::string(300, 'x') + "\n";
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "gzip" : "plain");
    write_text("input", compress ? compressed(text, Compression::gzip) : text);
    TextFile* file = open_text_file("input", "r");
    ASSERT_NE(file, nullptr);
    TextPiece peeked = peek_text(file, 5);
    EXPECT_EQ(std::string(peeked.text, peeked.length), "line ");
    EXPECT_EQ(text_file_compression(file) != nullptr, compress);
    peeked = peek_text(file, 18);
    EXPECT_EQ(std::string(peeked.text, peeked.length), "line one\nline two\n");
    TextPiece piece{};
    ASSERT_TRUE(read_text_piece(file, 189, &piece));
    EXPECT_EQ(std::string(piece.text, piece.length), "line one\n");
    peeked = peek_text(file, 1000);
    EXPECT_EQ(std::string(peeked.text, peeked.length), "line two\n" + std::string(300, 'x') + "\n");
    while (read_text_piece(file, 189, &piece)) {
    }
    EXPECT_EQ(peek_text(file, 10).length, 0u);
    close_text_file(file);
  }
}

TEST_F(CompressedInput, AFifoFedAByteAtATime) {
  // Each read of the FIFO may find a single byte, the magic number's first
  // among them: the reader reads on until it can tell.
  const std::string text = read_text(kSp3File).substr(0, 20000);
  const std::string bytes = compressed(text, Compression::xz);
  ASSERT_EQ(mkfifo("input", 0600), 0);
  std::thread writer([&bytes] {
    const int fd = ::open("input", O_WRONLY);
    if (fd < 0) return;
    for (char byte : bytes) {
      if (::write(fd, &byte, 1) != 1) break;
    }
    ::close(fd);
  });
  const Reading reading = read_all(open_text_file("input", "r"), 189);
  writer.join();
  EXPECT_EQ(reading.compression, "xz");
  EXPECT_EQ(reading.error, "");
  EXPECT_TRUE(reading.text == text);
}

}  // namespace
