// Numbers from text and from doubles, as the input files need them.
#pragma once
#include <cstdint>

// Standard conversion of leading text to a double: white space skipped, an
// optional sign, digits with an optional decimal point, an optional exponent.
// What follows is ignored; text without a number gives 0.0. Only decimal
// notation is taken (no hexadecimal, "inf" or "nan").
double leading_double(const char* text);

// The same scan, telling whether a number was there: on success *value is the
// number and *end points just past its text; false when there are no digits.
bool scan_leading_double(const char* text, double* value, const char** end);

// Standard conversion of leading text to a signed 32-bit whole number: white
// space skipped, an optional sign, decimal digits; the first other character
// ends it; no digits give 0. Values beyond 32 bits saturate.
int32_t leading_int32(const char* text);

// A double cut toward zero to 32 bits; not-a-number gives 0, values beyond
// the range saturate.
int32_t truncate_to_int32(double value);
