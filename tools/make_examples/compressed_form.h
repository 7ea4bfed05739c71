// A text's bytes as the compression tools write them, through libarchive's
// write filters: for the tests, the benchmarks and the fuzz targets, which
// make the compressed forms of their inputs when they run.
#pragma once
#include <string>

namespace make_examples {

enum class Compression { gzip, compress, bzip2, xz };

// The four, in that order, and the name of each as the option takes it
// ("gzip", "compress", "bzip2", "xz").
inline constexpr Compression kCompressions[] = {Compression::gzip, Compression::compress,
                                                Compression::bzip2, Compression::xz};
const char* compression_name(Compression compression);
// The compression of that name; false for another name.
bool compression_of_name(const std::string& name, Compression* compression);

// `text` compressed as a single stream, with libarchive's default levels
// (gzip 6, bzip2 9, xz 6) or, for gzip, bzip2 and xz, `level` from 1 (the
// fastest, a fuzz target's choice) to 9; no time stamp in a gzip header, so
// every run gives the same bytes. An empty text gives what compress(1)
// writes for an empty file (its 3-byte header; libarchive would add a code
// for nothing). False, with libarchive's message in *error, when it fails.
inline constexpr int kDefaultLevel = 0;
bool compressed_form(const std::string& text, Compression compression, std::string* bytes,
                     std::string* error, int level = kDefaultLevel);

}  // namespace make_examples
