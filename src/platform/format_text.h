// printf into a std::string, whatever the text's length.
#pragma once
#include <cstdarg>
#include <string>

// The text `format` and its arguments give, in the C locale's number format
// (the program never changes LC_NUMERIC); empty when formatting fails.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments as a va_list (read through copies of it).
std::string format_text_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
