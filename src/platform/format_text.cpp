// printf into a std::string: measured once, then written in place.
#include "platform/format_text.h"

#include <cstdio>

// The variadic form passes its va_list to format_text_v, where each vsnprintf pass uses up a fresh
// copy.
std::string format_text_v(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  // Room for the terminating null vsnprintf writes: "abc" measures 3, fills 4 bytes, and the
  // resize drops the last.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  va_copy(copy, args);
  std::vsnprintf(text.data(), text.size(), format, copy);
  va_end(copy);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  return text;
}
