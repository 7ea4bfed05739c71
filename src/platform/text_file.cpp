// Text files: line pieces with carriage returns dropped and Ctrl-Z as the end,
// compressed files recognised in their first bytes (read through
// compressed_input.cpp), appends checked for failure, and a registry of open
// files.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/compressed_input.h"
#include "platform/process.h"

namespace {

constexpr char kCtrlZ = 0x1A;
// Appended text held back before whole lines are written regardless.
constexpr size_t kPendingLimit = size_t{64} * 1024;
// Bytes read at a time; a block also holds the start of a piece cut by the
// previous block's end.
constexpr size_t kReadBlockSize = size_t{128} * 1024;
// A formatted append that fits here is formatted once.
constexpr size_t kFormatBufferSize = 512;
// The most a peek looks ahead: half the read block, so that it always fits.
constexpr size_t kPeekLimit = kReadBlockSize / 2;

// Every file opened and not yet closed, so every way out can close them.
std::vector<TextFile*>& open_files() {
  static std::vector<TextFile*> files;
  return files;
}

TextFile* register_file(TextFile* file) {
  open_files().push_back(file);
  return file;
}

TextFile* open_for_appending(const char* name) {
  for (;;) {
    std::FILE* stream = std::fopen(name, "a");
    // An open cut short by a signal (a FIFO waiting for its other end) is
    // not a file that cannot be opened: the signal's own path ends the program.
    if (stream == nullptr && errno == EINTR) {
      check_signals();
      continue;
    }
    if (stream == nullptr) return nullptr;
    auto* file = new TextFile{};
    file->stream = stream;
    return register_file(file);
  }
}

TextFile* open_for_reading(const char* name) {
  for (;;) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EINTR) {
      check_signals();
      continue;
    }
    if (fd < 0) return nullptr;
    auto* file = new TextFile{};
    file->fd = fd;
    struct stat info {};
    file->may_block = fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    return register_file(file);
  }
}

void commit_every_file();

}  // namespace

// Up to `room` bytes from the file's descriptor or memory into `to`, as they
// are stored; 0 at its end.
size_t read_stored(TextFile* file, char* to, size_t room) {
  if (file->fd < 0) {
    const size_t n = room < file->memory_left ? room : file->memory_left;
    if (n > 0) std::memcpy(to, file->memory, n);
    file->memory += n;
    file->memory_left -= n;
    return n;
  }
  // Rows appended so far reach their files before the program waits.
  if (file->may_block) commit_every_file();
  for (;;) {
    const ssize_t n = ::read(file->fd, to, room);
    if (n < 0 && errno == EINTR) {
      // A read interrupted by a signal is not the end of the file.
      check_signals();
      continue;
    }
    // A read error counts as the end of the file.
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

namespace {

// Up to `room` bytes of the file's text into `to`; 0 at its end.
size_t read_source(TextFile* file, char* to, size_t room) {
  if (file->compressed != nullptr) return read_decompressed(file, to, room);
  return read_stored(file, to, room);
}

// Reads the next block behind the bytes not yet given: a Ctrl-Z ends the
// file there, carriage returns are dropped.
void read_block(TextFile* file, size_t max_length) {
  const size_t wanted = max_length * 2 > kReadBlockSize ? max_length * 2 : kReadBlockSize;
  if (file->block_size < wanted) {
    std::unique_ptr<char[]> larger(new char[wanted]);
    if (file->end > file->begin) {
      std::memcpy(larger.get(), file->block.get() + file->begin, file->end - file->begin);
    }
    file->block = std::move(larger);
    file->block_size = wanted;
  } else if (file->begin > 0) {
    std::memmove(file->block.get(), file->block.get() + file->begin, file->end - file->begin);
  }
  file->end -= file->begin;
  file->begin = 0;

  char* fresh = file->block.get() + file->end;
  const size_t room = file->block_size - file->end;
  size_t n = read_source(file, fresh, room);
  if (file->blocks_read == 0) n = recognise_compression(file, fresh, n, room);
  ++file->blocks_read;
  if (n == 0) {
    file->source_done = true;
    return;
  }
  if (const void* ctrl_z = std::memchr(fresh, kCtrlZ, n)) {
    n = static_cast<size_t>(static_cast<const char*>(ctrl_z) - fresh);
    file->source_done = true;
  }
  if (const void* first_cr = std::memchr(fresh, '\r', n)) {
    char* out = static_cast<char*>(const_cast<void*>(first_cr));
    for (const char* in = out; in < fresh + n; ++in) {
      if (*in != '\r') *out++ = *in;
    }
    n = static_cast<size_t>(out - fresh);
  }
  file->end += n;
}

}  // namespace

TextFile* open_text_file(const char* name, const char* mode) {
  return mode[0] == 'a' ? open_for_appending(name) : open_for_reading(name);
}

TextFile* open_memory_file(const void* data, size_t size) {
  auto* file = new TextFile{};
  file->memory = static_cast<const char*>(data);
  file->memory_left = size;
  return register_file(file);
}

bool read_text_piece(TextFile* file, size_t max_length, TextPiece* piece) {
  *piece = TextPiece{"", 0};
  if (file == nullptr || file->ended || max_length == 0) return false;
  // An endless input (a link to /dev/zero) must not hold off a signal.
  check_signals();
  for (;;) {
    const size_t available = file->end - file->begin;
    const char* start = file->block.get() + file->begin;
    const size_t window = available < max_length ? available : max_length;
    const void* line_feed = window > 0 ? std::memchr(start, '\n', window) : nullptr;
    size_t length = 0;
    if (line_feed != nullptr) {
      length = static_cast<size_t>(static_cast<const char*>(line_feed) - start) + 1;
    } else if (available >= max_length || (file->source_done && available > 0)) {
      length = window;
    } else if (file->source_done) {
      file->ended = true;
      return false;
    } else {
      read_block(file, max_length);
      continue;
    }
    *piece = TextPiece{start, length};
    file->begin += length;
    return true;
  }
}

TextPiece peek_text(TextFile* file, size_t length) {
  if (file == nullptr || file->ended) return TextPiece{"", 0};
  check_signals();
  if (length > kPeekLimit) length = kPeekLimit;
  while (file->end - file->begin < length && !file->source_done) read_block(file, length);
  const size_t available = file->end - file->begin;
  if (available == 0) return TextPiece{"", 0};
  return TextPiece{file->block.get() + file->begin, available < length ? available : length};
}

const char* text_file_error(const TextFile* file) {
  return file == nullptr || file->error.empty() ? nullptr : file->error.c_str();
}

const char* text_file_compression(const TextFile* file) {
  return file == nullptr ? nullptr : compressed_stream_name(file->compressed);
}

bool read_text_line(TextFile* file, char* buffer, int limit) {
  buffer[0] = '\0';
  if (limit < 2) return false;
  TextPiece piece{};
  if (!read_text_piece(file, static_cast<size_t>(limit - 1), &piece)) return false;
  std::memcpy(buffer, piece.text, piece.length);
  buffer[piece.length] = '\0';
  return true;
}

namespace {

// Writes the first `length` pending bytes (whole lines), dropping each part
// from `pending` as it is written. A terminating signal that comes while a
// write waits (a FIFO nobody reads) ends the program at once. Without
// `may_wait`, as the program ends on a signal, a file that would make it wait
// is given up instead. When a write fails part-way, the file is cut back to
// the last whole line it got.
void write_pending(TextFile* file, size_t length, bool may_wait) {
  if (length == 0 || file->write_failed) return;
  const int fd = fileno(file->stream);
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    file->write_failed = true;
    return;
  }
  if (!may_wait) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  off_t size = before.st_size;  // the file's size with what this call wrote
  size_t after_line = 0;        // bytes written since the last line feed
  while (length > 0) {
    if (may_wait) check_signals();
    const ssize_t n = ::write(fd, file->pending.data(), length);
    if (n < 0 && errno == EINTR && may_wait) continue;
    if (n <= 0) {
      file->write_failed = true;
      if (after_line > 0 && ftruncate(fd, size - static_cast<off_t>(after_line)) != 0) {
        // Nothing more can be done for a file that refuses both.
      }
      return;
    }
    const auto written = static_cast<size_t>(n);
    const size_t line_end = std::string_view(file->pending.data(), written).rfind('\n');
    after_line = line_end == std::string_view::npos ? after_line + written : written - line_end - 1;
    size += n;
    file->pending.erase(0, written);
    length -= written;
  }
}

}  // namespace

bool text_file_append(TextFile* file, const char* text, size_t length) {
  file->pending.append(text, length);
  if (file->pending.size() >= kPendingLimit) text_file_commit(file);
  return !file->write_failed;
}

bool text_file_printf(TextFile* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Formatted once into a small buffer; only a longer text is formatted again
  // into the place it needs.
  char small[kFormatBufferSize];
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) {
    file->write_failed = true;
  } else if (static_cast<size_t>(length) < sizeof small) {
    file->pending.append(small, static_cast<size_t>(length));
  } else {
    const size_t start = file->pending.size();
    file->pending.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(file->pending.data() + start, static_cast<size_t>(length) + 1, format, args);
    file->pending.resize(start + static_cast<size_t>(length));
  }
  va_end(args);
  // A writer that never commits still has its text written in whole lines.
  if (file->pending.size() >= kPendingLimit) text_file_commit(file);
  return !file->write_failed;
}

bool text_file_commit(TextFile* file) {
  size_t last_line_end = file->pending.rfind('\n');
  if (last_line_end != std::string::npos) write_pending(file, last_line_end + 1, true);
  return !file->write_failed;
}

namespace {

void commit_every_file() {
  for (TextFile* file : open_files()) {
    if (file->stream != nullptr && !file->pending.empty()) text_file_commit(file);
  }
}

}  // namespace

namespace {

bool close_file(TextFile* file, bool may_wait) {
  if (file == nullptr) return true;
  auto& files = open_files();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (*it == file) {
      files.erase(it);
      break;
    }
  }
  bool ok = true;
  if (file->stream != nullptr) {
    write_pending(file, file->pending.size(), may_wait);
    ok = !file->write_failed;
    if (std::fclose(file->stream) != 0) ok = false;
  }
  // A descriptor is closed once, even when a signal interrupts the close.
  if (file->fd >= 0) ::close(file->fd);
  end_compressed_stream(file->compressed);
  delete file;
  return ok;
}

void close_every_file(bool may_wait) {
  // The program is ending, perhaps in the middle of a line: only whole lines
  // are written out.
  auto& files = open_files();
  while (!files.empty()) {
    TextFile* file = files.back();
    size_t whole = file->pending.rfind('\n');
    file->pending.resize(whole == std::string::npos ? 0 : whole + 1);
    close_file(file, may_wait);
  }
}

}  // namespace

bool close_text_file(TextFile* file) { return close_file(file, true); }

void close_all_files() { close_every_file(true); }

void close_all_files_without_waiting() { close_every_file(false); }
