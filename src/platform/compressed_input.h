// Compressed input files, read as they come: the magic numbers of gzip,
// compress, bzip2 and xz recognised in a file's first bytes, and the text
// read through libarchive's raw format, a stream at a time. A part of the
// text files' reader (text_file.cpp), which calls it on a file's first block.
#pragma once

#include <cstddef>

#include "platform/text_file.h"

// Up to `room` bytes from the file's descriptor or memory into `to`, as they
// are stored; 0 at its end (text_file.cpp).
size_t read_stored(TextFile* file, char* to, size_t room);

// A file's first bytes, `n` of them at `fresh` with `room` bytes there: when
// they begin as a magic number, reads on until it is whole or ruled out, and
// when one is whole, reads the file through libarchive from there
// (file->compressed set). The bytes of the text at `fresh`.
size_t recognise_compression(TextFile* file, char* fresh, size_t n, size_t room);

// Up to `room` bytes of a compressed file's text into `to`; 0 at its end or
// at damage (file->error then says what libarchive reported).
size_t read_decompressed(TextFile* file, char* to, size_t room);

// The compression's name ("gzip", ...); null for no stream.
const char* compressed_stream_name(const CompressedStream* stream);

// Frees the stream and its reader (nothing for null).
void end_compressed_stream(CompressedStream* stream);
