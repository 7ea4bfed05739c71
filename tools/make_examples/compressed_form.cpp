// Compressed forms through libarchive: the raw format (the data as one
// stream, no archive around it) under one write filter.
#include "compressed_form.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>

namespace make_examples {
namespace {

// What compress(1) writes for an empty file: the magic number and the flags
// byte (16-bit codes, block mode).
constexpr char kEmptyCompressFile[] = "\x1f\x9d\x90";

// Values outside the four enumerators fall past the switch to ARCHIVE_FILTER_NONE, which adds no
// compression.
int filter_code(Compression compression) {
  switch (compression) {
    case Compression::gzip: return ARCHIVE_FILTER_GZIP;
    case Compression::compress: return ARCHIVE_FILTER_COMPRESS;
    case Compression::bzip2: return ARCHIVE_FILTER_BZIP2;
    case Compression::xz: return ARCHIVE_FILTER_XZ;
  }
  return ARCHIVE_FILTER_NONE;
}

// libarchive's write callback: appends to the string.
la_ssize_t append_bytes(struct archive* /*writer*/, void* data, const void* buffer, size_t length) {
  // `data` is the string that compressed_form hands to archive_write_open2. Returning the full
  // length tells libarchive that the whole block was taken.
  static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

// Lets unique_ptr release the writer on each return path of compressed_form, including the early
// failures.
struct WriterFree {
  void operator()(struct archive* writer) const { archive_write_free(writer); }
};
struct EntryFree {
  void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};

}  // namespace

const char* compression_name(Compression compression) {
  switch (compression) {
    case Compression::gzip: return "gzip";
    case Compression::compress: return "compress";
    case Compression::bzip2: return "bzip2";
    case Compression::xz: return "xz";
  }
  return "";
}

// Exact, case-sensitive match against compression_name, so "gzip" is found but "GZIP" is not.
// *compression is left untouched when nothing matches.
bool compression_of_name(const std::string& name, Compression* compression) {
  for (Compression candidate : kCompressions) {
    if (name == compression_name(candidate)) {
      *compression = candidate;
      return true;
    }
  }
  return false;
}

// The output is cleared first and then grows as libarchive calls append_bytes, so after a failure
// *bytes may hold part of a stream. *error is written only on failure.
bool compressed_form(const std::string& text, Compression compression, std::string* bytes,
                     std::string* error, int level) {
  bytes->clear();
  if (text.empty() && compression == Compression::compress) {
    // The array has 4 chars with its terminating NUL; subtracting 1 keeps the 3 header bytes.
    bytes->assign(kEmptyCompressFile, sizeof kEmptyCompressFile - 1);
    return true;
  }
  std::unique_ptr<struct archive, WriterFree> writer(archive_write_new());
  std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
  // Returns false so that a step can report and leave in one statement. The message is copied into
  // *error while the writer that owns it still exists.
  const auto failed = [&](const char* step) {
    const char* reported = writer ? archive_error_string(writer.get()) : nullptr;
    *error = std::string(step) + ": " + (reported != nullptr ? reported : "no message");
    return false;
  };
  if (!writer || !entry) return failed("libarchive");
  struct archive* w = writer.get();
  if (archive_write_set_format_raw(w) != ARCHIVE_OK) return failed("raw format");
  if (archive_write_add_filter(w, filter_code(compression)) != ARCHIVE_OK) return failed("filter");
  // A null value switches the option off. With it on, the header would carry the current time and
  // differ between runs.
  if (compression == Compression::gzip &&
      archive_write_set_filter_option(w, "gzip", "timestamp", nullptr) != ARCHIVE_OK) {
    return failed("gzip without a time stamp");
  }
  // The compress filter is left out because it has no level setting.
  if (level != kDefaultLevel && compression != Compression::compress &&
      archive_write_set_filter_option(w, nullptr, "compression-level",
                                      std::to_string(level).c_str()) != ARCHIVE_OK) {
    return failed("compression level");
  }
  // The stream ends where its data does, not padded to a block.
  archive_write_set_bytes_in_last_block(w, 1);
  if (archive_write_open2(w, bytes, nullptr, append_bytes, nullptr, nullptr) != ARCHIVE_OK) {
    return failed("open");
  }
  // The raw format takes a single regular file and stores none of its metadata, so the name "text"
  // never reaches the output.
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_pathname(entry.get(), "text");
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(text.size()));
  if (archive_write_header(w, entry.get()) != ARCHIVE_OK) return failed("header");
  if (!text.empty() &&
      archive_write_data(w, text.data(), text.size()) != static_cast<la_ssize_t>(text.size())) {
    return failed("data");
  }
  // Closing flushes what the filter still holds and writes the stream's end. It is called here
  // because the deleter discards the status.
  if (archive_write_close(w) != ARCHIVE_OK) return failed("close");
  return true;
}

}  // namespace make_examples
