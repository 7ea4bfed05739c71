// Text files in the current directory: buffered, read a line at a time with a
// length limit, appended in text mode. Every open file is registered so that
// close_all_files can close them on any way out.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct TextFile {
  std::FILE* stream;
  bool ended = false;         // a Ctrl-Z or the end of the stream has been met
  bool write_failed = false;  // a write to this file has failed
  // Appended text not yet written. It goes to the file in whole lines, at a
  // commit or a close, each time in one write; a write that fails part-way is
  // cut back to its last whole line, so the file never ends in half a line.
  std::string pending;
};

// Opens for reading ("r") or appending ("a"); nullptr when it cannot be opened.
TextFile* open_text_file(const char* name, const char* mode);
// Wraps bytes in memory as a file to read (tests and fuzzers).
TextFile* open_memory_file(const void* data, size_t size);

// Reads the next line piece into buffer: at most limit - 1 characters, up to
// and including the line feed, carriage returns dropped, a Ctrl-Z ending the
// file. Returns false at end of file (or on a read error), with buffer empty.
bool read_text_line(TextFile* file, char* buffer, int limit);

// Formatted append; false when this or an earlier write failed.
bool text_file_printf(TextFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the whole lines appended so far in one write, so that a block of
// lines reaches the file whole; false when this or an earlier write failed.
bool text_file_commit(TextFile* file);
// Writes what is pending, closes the file and forgets it; false when a
// write or the close failed.
bool close_text_file(TextFile* file);
// Closes every open file, writing what is pending up to its last whole line.
void close_all_files();
