// Numbers from text, restricted to plain decimal notation.
#include "input/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Turns leading text into numbers in two ways: decimals are marked out by hand and then converted
// by strtod, whole numbers are accumulated digit by digit. Whole results beyond 32 bits saturate
// instead of overflowing.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The cast matters because isspace is undefined for negative char values, which bytes above 127
// can be.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool scan_leading_double(const char* text, double* value, const char** end) {
  const char* p = text;
  while (is_space(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (is_digit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p, digits = true;
  }
  // A lone sign or point is no number; *value and *end are left unset.
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent counts only with a digit: "5e+" gives 5 and leaves *end at the 'e'.
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  char* stop = nullptr;
  double parsed = std::strtod(start, &stop);
  if (stop != p) {
    // strtod read further than the decimal text ("0x1A", "1e5000"...): convert that text alone.
    char number[400];
    size_t length = static_cast<size_t>(p - start);
    if (length >= sizeof number) length = sizeof number - 1;
    std::memcpy(number, start, length);
    number[length] = '\0';
    parsed = std::strtod(number, nullptr);
  }
  *value = parsed;
  *end = p;
  return true;
}

double leading_double(const char* text) {
  double value = 0.0;
  const char* end = nullptr;
  return scan_leading_double(text, &value, &end) ? value : 0.0;
}

int32_t leading_int32(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  // One above the maximum, 2147483648, so that its negative, the 32-bit minimum, can still be
  // reached.
  const long long limit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
  while (is_digit(*p)) {
    // Past the limit, digits are consumed but not added, so value stays far inside long long
    // however long the text is.
    if (value < limit) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t truncate_to_int32(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
