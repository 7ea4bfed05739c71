// printf into a string, and a text written to a file whole.
#include "text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace make_examples {

// Formats text in a fixed buffer and writes finished texts to disk. vsnprintf returns the length
// the full text would have, or a negative number on failure, so the clamp keeps the first 511
// characters of a longer text and turns a failure into an empty string.
std::string printf_string(const char* pattern, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return std::string(text,
                     static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_examples: cannot create %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes buffered bytes, so a full disk may show only here; it also runs after a short
  // write, to release the file.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace make_examples
