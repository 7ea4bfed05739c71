// Fuzzes the SP3 path with compressed input. The first byte chooses what the
// rest becomes: bits 0-1 the mode (0: the bytes as they are, say a mutated
// gzip file; 1: the rest compressed whole; 2: compressed, then cut; 3:
// compressed, then one byte flipped), bits 2-3 the compression (gzip,
// compress, bzip2, xz); for modes 2 and 3 the next two bytes give where.
//
// The text read back is checked against the plain text: a whole stream
// gives every piece of it and no error, a cut one a start of it (unless the
// rest is compressed data itself). Then the
// bytes become sp3.txt for key 8's run over three satellites and one key-9
// export, as fuzz_sp3 runs them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compressed_form.h"
#include "fuzz_support.h"
#include "platform/text_file.h"
#include "sp3_reports.h"

namespace {

enum Mode { kAsTheyAre, kWhole, kCut, kFlipped };

// The most first bytes that tell a compression (bzip2's start).
constexpr size_t kLongestCompressionStart = 10;
// The compression level: the fastest, so that more inputs run.
constexpr int kFastestLevel = 1;

void check(bool condition) {
  if (!condition) std::abort();
}

// What a reading gives: the pieces of at most 189 characters, each followed
// by '|', the text, whether it was read compressed and whether it ended with
// an error.
struct Reading {
  std::string pieces;
  std::string text;
  bool compressed;
  bool error;
};

Reading read_all(const std::string& bytes) {
  Reading reading{};
  TextFile* file = open_memory_file(bytes.data(), bytes.size());
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
    reading.pieces.append(piece.text, piece.length);
    reading.pieces += '|';
    reading.text.append(piece.text, piece.length);
  }
  reading.compressed = text_file_compression(file) != nullptr;
  reading.error = text_file_error(file) != nullptr;
  close_text_file(file);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::enter_scratch_folder("/tmp/gpsalm-fuzz-sp3-compressed-XXXXXX");
  if (!ready) std::abort();
  if (size < 3) return 0;
  const int mode = data[0] & 3;
  const auto compression = make_examples::kCompressions[(data[0] >> 2) & 3];
  const size_t where = static_cast<size_t>(data[1]) << 8 | data[2];
  const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::string bytes = rest;
  if (mode != kAsTheyAre) {
    std::string error;
    check(make_examples::compressed_form(rest, compression, &bytes, &error, kFastestLevel));
    // A rest that is itself compressed reads as its own text, and libarchive
    // unwraps a second layer of the same kind too: no plain text to hold
    // the reading to then.
    const Reading plain = read_all(rest);
    if (plain.compressed) {
      (void)read_all(bytes);
    } else if (mode == kWhole) {
      const Reading read = read_all(bytes);
      check(!read.error);
      check(read.pieces == plain.pieces);
    } else if (mode == kCut) {
      bytes.resize(where % bytes.size());
      const Reading read = read_all(bytes);
      // A cut inside the bytes that tell the compression leaves a text.
      check(read.compressed || bytes.size() < kLongestCompressionStart);
      if (read.compressed) check(plain.text.compare(0, read.text.size(), read.text) == 0);
    } else {
      bytes[where % bytes.size()] = static_cast<char>(bytes[where % bytes.size()] ^ 0x55);
      (void)read_all(bytes);
    }
  }

  fuzz::write_input("sp3.txt", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  fuzz::run_sp3_reports();
  return 0;
}
