// printf into a string.
#include "text_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace make_examples {

std::string printf_string(const char* pattern, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return std::string(text,
                     static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace make_examples
