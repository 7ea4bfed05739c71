// Numbers from text, restricted to plain decimal notation and read with
// std::from_chars, so that no locale setting changes them.
#include "common/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// White space of the C locale, as strtod and strtol skip it there.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Exponents beyond this are all the same to a double.
constexpr long long kExponentCeiling = 1000000000;

// The fast path of decimal conversion (Clinger): digits that make a whole
// number m below 2^53 and a power of ten 10^p with |p| <= 22 are both exact
// doubles, so m * 10^p or m / 10^-p, one correctly rounded operation, is the
// correctly rounded value of the text, the one from_chars and strtod give.
constexpr long long kFastDigitsLimit = 19;  // digits that always fit 64 bits
constexpr uint64_t kLargestExactWhole = uint64_t{1} << 53;
constexpr int kFastPowerLimit = 22;
constexpr double kPowersOfTen[kFastPowerLimit + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exponent digits from `p` ("e" already passed, an optional sign next),
// held at +-kExponentCeiling.
long long exponent_value(const char* p, const char* limit) {
  bool negative = false;
  if (p < limit && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  long long value = 0;
  for (; p < limit && is_digit(*p); ++p) {
    if (value < kExponentCeiling) value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

// Decimal text that from_chars found out of range is either beyond the
// largest double or below the smallest: its first significant digit stands
// for a positive power of ten in the first case, a negative one in the second.
bool beyond_largest(const char* digits, const char* limit) {
  long long power = 0;
  bool found = false;
  const char* p = digits;
  long long integer_digits = 0;
  for (; p < limit && is_digit(*p); ++p) {
    if (*p != '0' && !found) {
      found = true;
      power = -integer_digits;  // corrected by the count of integer digits below
    }
    ++integer_digits;
  }
  if (found) power += integer_digits - 1;
  if (p < limit && *p == '.') {
    ++p;
    for (long long place = 1; p < limit && is_digit(*p); ++p, ++place) {
      if (*p != '0' && !found) {
        found = true;
        power = -place;
      }
    }
  }
  if (p < limit && (*p == 'e' || *p == 'E')) power += exponent_value(p + 1, limit);
  return found && power > 0;
}

}  // namespace

bool scan_leading_double(const char* text, const char* limit, double* value, const char** end) {
  const char* p = text;
  while (p < limit && is_space(*p)) ++p;
  bool negative = false;
  if (p < limit && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  const char* digits = p;
  // The digits as a whole number (exact while there are at most 19 of them)
  // and how many of them follow the decimal point.
  uint64_t whole = 0;
  for (; p < limit && is_digit(*p); ++p) whole = whole * 10 + static_cast<uint64_t>(*p - '0');
  long long digit_count = p - digits;
  long long fraction_digits = 0;
  if (p < limit && *p == '.') {
    const char* fraction = ++p;
    for (; p < limit && is_digit(*p); ++p) whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    fraction_digits = p - fraction;
    digit_count += fraction_digits;
  }
  if (digit_count == 0) return false;
  long long exponent = 0;
  if (p < limit && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < limit && (*q == '+' || *q == '-')) ++q;
    if (q < limit && is_digit(*q)) {
      exponent = exponent_value(p + 1, limit);
      while (q < limit && is_digit(*q)) ++q;
      p = q;
    }
  }
  double parsed = 0.0;
  const long long power = exponent - fraction_digits;
  if (digit_count <= kFastDigitsLimit && whole <= kLargestExactWhole && power >= -kFastPowerLimit &&
      power <= kFastPowerLimit) {
    const auto m = static_cast<double>(whole);
    parsed = power >= 0 ? m * kPowersOfTen[power] : m / kPowersOfTen[-power];
  } else {
    // The text [digits, p) is a plain decimal number without its sign, so
    // from_chars takes all of it; the sign is put on after, which is exact.
    const std::from_chars_result result =
        std::from_chars(digits, p, parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
      parsed = beyond_largest(digits, p) ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  *value = negative ? -parsed : parsed;
  *end = p;
  return true;
}

bool scan_leading_double(const char* text, double* value, const char** end) {
  return scan_leading_double(text, text + std::strlen(text), value, end);
}

double leading_double(const char* text) {
  double value = 0.0;
  const char* end = nullptr;
  return scan_leading_double(text, &value, &end) ? value : 0.0;
}

bool scan_leading_long(const char* text, const char* limit, long* value, const char** end) {
  const char* p = text;
  while (p < limit && is_space(*p)) ++p;
  bool negative = false;
  if (p < limit && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (!(p < limit && is_digit(*p))) return false;
  // Accumulated as a negative number, which reaches LONG_MIN as well.
  long accumulated = 0;
  bool saturated = false;
  for (; p < limit && is_digit(*p); ++p) {
    const int digit = *p - '0';
    if (saturated || accumulated < (LONG_MIN + digit) / 10) {
      saturated = true;
      continue;
    }
    accumulated = accumulated * 10 - digit;
  }
  if (saturated) {
    *value = negative ? LONG_MIN : LONG_MAX;
  } else if (negative) {
    *value = accumulated;
  } else {
    *value = accumulated == LONG_MIN ? LONG_MAX : -accumulated;
  }
  *end = p;
  return true;
}

int32_t leading_int32(const char* text) {
  long value = 0;
  const char* end = nullptr;
  if (!scan_leading_long(text, text + std::strlen(text), &value, &end)) return 0;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t truncate_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
