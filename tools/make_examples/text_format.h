// printf into a string, and a text written to a file whole, for the
// generator's text files.
#pragma once
#include <string>

namespace make_examples {

// The formatted text (the generator's texts stay far below the 512 characters kept).
std::string printf_string(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Writes `text` to `path` byte for byte, replacing the file; false, with the
// reason on standard error, when it cannot be created or written whole.
bool write_file(const std::string& path, const std::string& text);

}  // namespace make_examples
