// printf into a string, for the generator's text files.
#pragma once
#include <string>

namespace make_examples {

// The formatted text (the generator's texts stay far below the 512 characters kept).
std::string printf_string(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace make_examples
