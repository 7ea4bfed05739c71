// Text files: line pieces with carriage returns dropped and Ctrl-Z as the end,
// appends checked for failure, and a registry of open files.
#include "platform/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/process.h"

namespace {

constexpr int kCtrlZ = 0x1A;
// Appended text held back before whole lines are written regardless.
constexpr size_t kPendingLimit = size_t{64} * 1024;

// Every file opened and not yet closed, so every way out can close them.
std::vector<TextFile*>& open_files() {
  static std::vector<TextFile*> files;
  return files;
}

TextFile* register_file(std::FILE* stream) {
  if (stream == nullptr) return nullptr;
  auto* file = new TextFile{};
  file->stream = stream;
  open_files().push_back(file);
  return file;
}

}  // namespace

TextFile* open_text_file(const char* name, const char* mode) {
  const char* stdio_mode = (mode[0] == 'a') ? "a" : "r";
  for (;;) {
    std::FILE* stream = std::fopen(name, stdio_mode);
    // An open cut short by a signal (a FIFO waiting for its other end) is
    // not a missing file: the signal's own path ends the program.
    if (stream == nullptr && errno == EINTR) {
      check_signals();
      continue;
    }
    return register_file(stream);
  }
}

TextFile* open_memory_file(const void* data, size_t size) {
  // fmemopen refuses a zero-sized buffer; an empty file is an empty read.
  static const char empty = 0;
  if (size == 0) {
    TextFile* file = register_file(fmemopen(const_cast<char*>(&empty), 1, "r"));
    if (file != nullptr) file->ended = true;
    return file;
  }
  return register_file(fmemopen(const_cast<void*>(data), size, "r"));
}

bool read_text_line(TextFile* file, char* buffer, int limit) {
  int length = 0;
  buffer[0] = '\0';
  if (file == nullptr || file->ended) return false;
  // An endless input (a link to /dev/zero) must not hold off a signal.
  check_signals();
  while (length < limit - 1) {
    int c = getc_unlocked(file->stream);
    if (c == EOF && std::ferror(file->stream) && errno == EINTR) {
      // A read interrupted by a signal is not the end of the file.
      std::clearerr(file->stream);
      check_signals();
      continue;
    }
    if (c == EOF || c == kCtrlZ) {
      file->ended = true;
      break;
    }
    if (c == '\r') continue;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0;
}

namespace {

// Writes the first `length` pending bytes (whole lines) in one go. When the
// write fails part-way, the file is cut back to the last whole line it got.
void write_pending(TextFile* file, size_t length) {
  if (length == 0 || file->write_failed) return;
  const int fd = fileno(file->stream);
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    file->write_failed = true;
    return;
  }
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, file->pending.data() + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->write_failed = true;
      size_t kept = file->pending.rfind('\n', done == 0 ? 0 : done - 1);
      kept = (kept == std::string::npos || done == 0) ? 0 : kept + 1;
      if (done > kept && ftruncate(fd, before.st_size + static_cast<off_t>(kept)) != 0) {
        // Nothing more can be done for a file that refuses both.
      }
      return;
    }
    done += static_cast<size_t>(n);
  }
  file->pending.erase(0, length);
}

}  // namespace

bool text_file_printf(TextFile* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    file->write_failed = true;
  } else {
    size_t start = file->pending.size();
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
  if (last_line_end != std::string::npos) write_pending(file, last_line_end + 1);
  return !file->write_failed;
}

bool close_text_file(TextFile* file) {
  if (file == nullptr) return true;
  auto& files = open_files();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (*it == file) {
      files.erase(it);
      break;
    }
  }
  write_pending(file, file->pending.size());
  bool ok = !file->write_failed;
  if (std::fclose(file->stream) != 0) ok = false;
  delete file;
  return ok;
}

void close_all_files() {
  // The program is ending, perhaps in the middle of a line: only whole lines
  // are written out.
  auto& files = open_files();
  while (!files.empty()) {
    TextFile* file = files.back();
    size_t whole = file->pending.rfind('\n');
    file->pending.resize(whole == std::string::npos ? 0 : whole + 1);
    close_text_file(file);
  }
}
