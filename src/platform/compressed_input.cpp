// Compressed input files: magic numbers and libarchive's reader (see
// compressed_input.h).
#include "platform/compressed_input.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Compressed bytes read from a descriptor at a time for libarchive.
constexpr size_t kCompressedBlockSize = size_t{64} * 1024;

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

}  // namespace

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


const char* compressed_stream_name(const CompressedStream* stream) {
  return stream == nullptr ? nullptr : stream->kind->name;
}

void end_compressed_stream(CompressedStream* stream) {
  if (stream == nullptr) return;
  // A signal that ends the program inside one of the reader's calls (its
  // read waiting on a FIFO) closes the files from there: the reader is then
  // left as it is, since the program does not return into it.
  if (stream->reader != nullptr && !stream->in_library) archive_read_free(stream->reader);
  delete stream;
}
