// Text files: line pieces with carriage returns dropped and Ctrl-Z as the end,
// compressed files read through libarchive, appends checked for failure, and a
// registry of open files.
#include "platform/text_file.h"

#include <archive.h>
#include <archive_entry.h>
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
// Compressed bytes read from a descriptor at a time for libarchive.
constexpr size_t kCompressedBlockSize = size_t{64} * 1024;
// The most a peek looks ahead: half the read block, so that it always fits.
constexpr size_t kPeekLimit = kReadBlockSize / 2;

// How the first bytes of a file stand to a compression's start.
enum class StartMatch { no, part, whole };

// The `n` bytes at `bytes` against the `length` bytes of `prefix`.
StartMatch match_prefix(const char* bytes, size_t n, const char* prefix, size_t length) {
  const size_t common = n < length ? n : length;
  if (std::memcmp(bytes, prefix, common) != 0) return StartMatch::no;
  return common == length ? StartMatch::whole : StartMatch::part;
}

// The magic numbers of gzip (RFC 1952), Unix compress and xz (the .xz file
// format's header): bytes no text file begins with.
StartMatch gzip_start(const char* bytes, size_t n) { return match_prefix(bytes, n, "\x1f\x8b", 2); }
StartMatch compress_start(const char* bytes, size_t n) {
  return match_prefix(bytes, n, "\x1f\x9d", 2);
}
StartMatch xz_start(const char* bytes, size_t n) {
  return match_prefix(bytes, n,
                      "\xfd"
                      "7zXZ\0",
                      6);
}
// bzip2's "BZh" is text, so a bzip2 stream is known by its whole start:
// "BZh", the block size digit, then the magic of a block (pi's digits
// 314159265359 in BCD) or of the stream's end (sqrt(pi)'s 177245385090, in
// an empty stream). A text that begins "BZh" is read as text.
constexpr size_t kBzip2StartLength = 10;
StartMatch bzip2_start(const char* bytes, size_t n) {
  if (match_prefix(bytes, n, "BZh", 3) == StartMatch::no) return StartMatch::no;
  if (n > 3 && !(bytes[3] >= '1' && bytes[3] <= '9')) return StartMatch::no;
  const size_t rest = n > 4 ? n - 4 : 0;
  const StartMatch block = match_prefix(bytes + 4, rest, "1AY&SY", 6);
  const StartMatch end = match_prefix(bytes + 4, rest, "\x17\x72\x45\x38\x50\x90", 6);
  if (block == StartMatch::whole || end == StartMatch::whole) return StartMatch::whole;
  return block == StartMatch::part || end == StartMatch::part ? StartMatch::part : StartMatch::no;
}
// The most bytes any of them needs to decide.
constexpr size_t kLongestStart = kBzip2StartLength;

// A compression the reader recognises by the first bytes of a file, and
// the libarchive filter that reads it.
struct Compression {
  const char* name;
  StartMatch (*start)(const char* bytes, size_t n);
  int (*support)(struct archive*);
};

const Compression kCompressions[] = {
    {"gzip", gzip_start, archive_read_support_filter_gzip},
    {"compress", compress_start, archive_read_support_filter_compress},
    {"bzip2", bzip2_start, archive_read_support_filter_bzip2},
    {"xz", xz_start, archive_read_support_filter_xz},
};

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

}  // namespace

// A compressed file's reading: libarchive's reader over the stored bytes,
// each filter chosen by the magic number alone and read with the raw format
// (the data as one stream, no archive inside), and the text it has handed out
// and not yet given.
struct CompressedStream {
  const Compression* kind = nullptr;
  TextFile* file = nullptr;
  struct archive* reader = nullptr;
  bool in_library = false;  // a call into the reader is under way
  std::string head;         // bytes read while recognising the magic, given to libarchive first
  bool head_given = false;
  std::unique_ptr<char[]> stored;  // compressed bytes read from the descriptor
  const char* text = nullptr;      // of the block libarchive handed out last, not yet given
  size_t text_left = 0;
  bool finished = false;  // libarchive has given its last block, or stopped at damage
};

namespace {

// libarchive's read callback: the head first, then the stored bytes, a
// memory file's all at once; 0 at their end.
la_ssize_t read_compressed_bytes(struct archive* /*reader*/, void* data, const void** buffer) {
  auto* stream = static_cast<CompressedStream*>(data);
  if (!stream->head_given) {
    stream->head_given = true;
    *buffer = stream->head.data();
    return static_cast<la_ssize_t>(stream->head.size());
  }
  TextFile* file = stream->file;
  if (file->fd < 0) {
    *buffer = file->memory;
    const size_t n = file->memory_left;
    file->memory += n;
    file->memory_left = 0;
    return static_cast<la_ssize_t>(n);
  }
  if (!stream->stored) stream->stored.reset(new char[kCompressedBlockSize]);
  *buffer = stream->stored.get();
  return static_cast<la_ssize_t>(read_stored(file, stream->stored.get(), kCompressedBlockSize));
}

// Ends the stream at damage, keeping libarchive's message for the caller.
void stop_at_damage(TextFile* file, const char* what) {
  CompressedStream* stream = file->compressed;
  stream->finished = true;
  const char* reported = stream->reader != nullptr ? archive_error_string(stream->reader) : nullptr;
  file->error = std::string(stream->kind->name) + " data " + what;
  if (reported != nullptr && reported[0] != '\0') file->error += std::string(": ") + reported;
}

// Starts reading `file` through libarchive as `kind`; the `length` bytes at
// `head` were read from it already.
void start_decompressing(TextFile* file, const Compression& kind, const char* head, size_t length) {
  auto* stream = new CompressedStream{};
  file->compressed = stream;
  stream->kind = &kind;
  stream->file = file;
  stream->head.assign(head, length);
  struct archive* reader = archive_read_new();
  stream->reader = reader;
  if (reader == nullptr) {
    stop_at_damage(file, "not read: libarchive could not start");
    return;
  }
  // Only the recognised filter: libarchive's others would choose themselves
  // by the decompressed text, and some of them run an outside program.
  kind.support(reader);
  archive_read_support_format_raw(reader);
  archive_read_support_format_empty(reader);  // a compressed empty file is an empty text
  stream->in_library = true;
  struct archive_entry* entry = nullptr;
  int status = archive_read_open(reader, stream, nullptr, read_compressed_bytes, nullptr);
  if (status == ARCHIVE_OK) status = archive_read_next_header(reader, &entry);
  stream->in_library = false;
  if (status == ARCHIVE_EOF) {
    stream->finished = true;
  } else if (status < ARCHIVE_WARN) {
    stop_at_damage(file, "damaged or cut short");
  } else if (archive_filter_count(reader) < 2) {
    // The filter turned the data down: its header is not whole or not valid,
    // and what libarchive would pass on is the compressed bytes themselves.
    stream->finished = true;
    file->error = std::string(kind.name) +
                  " data damaged or cut short: its header is incomplete or not valid";
  }
}

// Up to `room` bytes of the decompressed text into `to`; 0 at its end or at
// damage.
size_t read_decompressed(TextFile* file, char* to, size_t room) {
  CompressedStream* stream = file->compressed;
  while (stream->text_left == 0) {
    if (stream->finished) return 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    stream->in_library = true;
    const int status = archive_read_data_block(stream->reader, &block, &size, &offset);
    stream->in_library = false;
    if (status == ARCHIVE_EOF) {
      stream->finished = true;
      return 0;
    }
    if (status < ARCHIVE_WARN) {
      stop_at_damage(file, "damaged or cut short");
      return 0;
    }
    stream->text = static_cast<const char*>(block);
    stream->text_left = size;
  }
  const size_t n = room < stream->text_left ? room : stream->text_left;
  std::memcpy(to, stream->text, n);
  stream->text += n;
  stream->text_left -= n;
  return n;
}

// A file's first bytes, `n` of them at `fresh` with `room` bytes there: when
// they begin as a magic number, read on until it is whole or ruled out, and
// when one is whole, read the file through libarchive from there. The bytes
// of the text at `fresh`.
size_t recognise_compression(TextFile* file, char* fresh, size_t n, size_t room) {
  for (;;) {
    if (n == 0) return 0;
    bool begun = false;
    for (const Compression& kind : kCompressions) {
      const StartMatch match = kind.start(fresh, n);
      if (match == StartMatch::whole) {
        start_decompressing(file, kind, fresh, n);
        return read_decompressed(file, fresh, room);
      }
      begun = begun || match == StartMatch::part;
    }
    if (!begun || n >= kLongestStart) return n;
    const size_t more = read_stored(file, fresh + n, room - n);
    if (more == 0) return n;
    n += more;
  }
}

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
  return file == nullptr || file->compressed == nullptr ? nullptr : file->compressed->kind->name;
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
  if (CompressedStream* stream = file->compressed; stream != nullptr) {
    // A signal that ends the program inside one of the reader's calls (its
    // read waiting on a FIFO) closes the files from there: the reader is
    // then left as it is, since the program does not return into it.
    if (stream->reader != nullptr && !stream->in_library) archive_read_free(stream->reader);
    delete stream;
  }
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
