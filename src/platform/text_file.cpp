// Text files: line pieces with carriage returns dropped and Ctrl-Z as the end,
// appends checked for failure, and a registry of open files.
#include "platform/text_file.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCtrlZ = 0x1A;

// Every file opened and not yet closed, so every way out can close them.
std::vector<TextFile*>& open_files() {
  static std::vector<TextFile*> files;
  return files;
}

TextFile* register_file(std::FILE* stream) {
  if (stream == nullptr) return nullptr;
  auto* file = new TextFile{stream, false, false};
  open_files().push_back(file);
  return file;
}

}  // namespace

TextFile* open_text_file(const char* name, const char* mode) {
  const char* stdio_mode = (mode[0] == 'a') ? "a" : "r";
  return register_file(std::fopen(name, stdio_mode));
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
  while (length < limit - 1) {
    int c = getc_unlocked(file->stream);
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

bool text_file_printf(TextFile* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = std::vfprintf(file->stream, format, args);
  va_end(args);
  if (written < 0 || std::ferror(file->stream)) file->write_failed = true;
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
  bool ok = !file->write_failed;
  if (std::fclose(file->stream) != 0) ok = false;
  delete file;
  return ok;
}

void close_all_files() {
  auto& files = open_files();
  while (!files.empty()) close_text_file(files.back());
}
