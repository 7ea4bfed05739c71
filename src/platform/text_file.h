// Text files in the current directory: read a line piece at a time with a
// length limit, appended in text mode. Every open file is registered so that
// close_all_files can close them on any way out.
//
// A file read whose first bytes are those of gzip (1f 8b), Unix compress
// (1f 9d), bzip2 ("BZh", its block size and the magic of its first block or
// of its end: a text that merely begins "BZh" stays text) or xz (fd 37 7a 58
// 5a 00) is read through libarchive as the text it holds, a block at a time
// (memory does not grow with the file), whatever its name; the line rules
// below apply to that text. When libarchive finds the data damaged or cut
// short, reading ends there: the text given before stays given and
// text_file_error says what libarchive reported. libarchive hands out whole
// blocks of text, so the text lost before the damage is the block being
// decoded: less than 64 KiB for gzip, compress and xz; for bzip2 the whole
// bzip2 block holding the damage (up to 900 kB of text) as well. What
// libarchive does not notice reads as if nothing were wrong: its gzip reader
// does not check the gzip trailer's CRC-32 or length, so most damage inside
// a gzip file gives wrong text and no error, and a cut in its last 8 bytes
// loses the last block with an error; compress has neither a check nor an
// end, so a cut .Z file simply ends early and damage mostly goes unnoticed.
// bzip2 and xz check each block, but hand out its text before the check, so
// some wrong text can come before their error. A compressed file that holds
// another of the same compression (a gzip file gzipped again) gives the
// inner text: libarchive looks for its filter again in what it decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The state of a compressed file's reading (text_file.cpp).
struct CompressedStream;

struct TextFile {
  // Appending: the stream whose descriptor the lines are written to.
  std::FILE* stream = nullptr;
  bool write_failed = false;  // a write to this file has failed
  // Appended text not yet written. It goes to the file in whole lines, at a
  // commit, a close, or before the program waits for more of an input that
  // can keep it waiting (a FIFO, a terminal); each time in one write. A write
  // that fails part-way is cut back to its last whole line, so the file never
  // ends in half a line.
  std::string pending;

  // Reading: a descriptor, or bytes in memory; read a block at a time.
  int fd = -1;
  bool may_block = false;  // not a regular file: a read can wait for a writer
  const char* memory = nullptr;
  size_t memory_left = 0;
  bool source_done = false;  // no more bytes: end of file, a read error or a Ctrl-Z
  bool ended = false;        // every piece has been given
  std::unique_ptr<char[]> block;
  size_t block_size = 0;
  size_t begin = 0;  // the bytes [begin, end) of block are read and not yet given,
  size_t end = 0;    // carriage returns already dropped
  uint64_t blocks_read = 0;
  // Compressed input, recognised in the first bytes read: what libarchive
  // reads the file through (null for a file read as it is) and the message
  // of the damage that ended it (empty when none).
  CompressedStream* compressed = nullptr;
  std::string error;
};

// Opens for reading ("r") or appending ("a"); nullptr when it cannot be opened.
TextFile* open_text_file(const char* name, const char* mode);
// Wraps bytes in memory as a file to read (tests and fuzzers). The bytes
// must stay until the file is closed.
TextFile* open_memory_file(const void* data, size_t size);

// One line piece, as read_text_line gives it, where the file keeps it: valid
// until the next read from the same file. Not null-terminated; it may hold
// null characters.
struct TextPiece {
  const char* text;
  size_t length;
};

// The next line piece of at most max_length characters, up to and including
// the line feed, carriage returns dropped, a Ctrl-Z ending the file. False at
// end of file (or after a read error), with an empty piece.
bool read_text_piece(TextFile* file, size_t max_length, TextPiece* piece);

// The next `length` characters not yet given (fewer at the end of the
// file), carriage returns dropped and a Ctrl-Z ending them as for the
// pieces, without giving them: the next read starts with them. For a look
// at a file's first lines, such as its kind; `length` at most 64 KiB. Valid
// until the next read from the same file.
TextPiece peek_text(TextFile* file, size_t length);

// What ended the reading of a compressed file early, as libarchive reports
// it, with the kind of compression ("gzip data damaged or cut short:
// truncated gzip input"); null when nothing did (always, for a file that is
// not compressed).
const char* text_file_error(const TextFile* file);
// The compression the file is read through ("gzip", "compress", "bzip2",
// "xz"), known after its first read or peek; null for a file read as it is.
const char* text_file_compression(const TextFile* file);

// Reads the next line piece into buffer: at most limit - 1 characters, up to
// and including the line feed, carriage returns dropped, a Ctrl-Z ending the
// file. Returns false at end of file (or on a read error), with buffer empty.
bool read_text_line(TextFile* file, char* buffer, int limit);

// Appends `length` bytes as they are; false when this or an earlier write failed.
bool text_file_append(TextFile* file, const char* text, size_t length);
// Formatted append; false when this or an earlier write failed.
bool text_file_printf(TextFile* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Writes the whole lines appended so far in one write, so that a block of
// lines reaches the file whole; false when this or an earlier write failed.
bool text_file_commit(TextFile* file);
// Writes what is pending, closes the file and forgets it; false when a
// write or the close failed.
bool close_text_file(TextFile* file);
// Closes every open file, writing what is pending up to its last whole line.
void close_all_files();
// The same as the program ends on a signal: a file that would make it wait
// (a FIFO or a pipe nobody reads) is given up rather than waited for; a
// regular file still gets its whole lines.
void close_all_files_without_waiting();

// The line discipline every input reader keeps: a read takes at most 189
// characters, line feed included, and a longer line comes in pieces of 189.
inline constexpr size_t kLinePieceLength = 189;
// Room for a piece and its terminating null character.
inline constexpr int kLineBufferSize = 200;

// The next line piece under that limit.
inline bool read_line_piece(TextFile* file, TextPiece* piece) {
  return read_text_piece(file, kLinePieceLength, piece);
}
// The next line piece under that limit into `buffer`, null-terminated.
inline bool read_line(TextFile* file, char (&buffer)[kLineBufferSize]) {
  return read_text_line(file, buffer, static_cast<int>(kLinePieceLength) + 1);
}
