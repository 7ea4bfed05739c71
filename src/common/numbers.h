// Numbers from text and from doubles, as the input files need them.
//
// Every reader takes its numbers from here. They do not depend on the
// process's locale: a decimal point is always '.', white space is the C
// locale's (blank, tab, line feed, vertical tab, form feed, carriage return),
// whatever LC_NUMERIC or LC_CTYPE say.
#pragma once
#include <cstdint>

// Standard conversion of leading text to a double: white space skipped, an
// optional sign, digits with an optional decimal point, an optional exponent.
// What follows is ignored; text without a number gives 0.0. Only decimal
// notation is taken (no hexadecimal, "inf" or "nan"). A value beyond the
// range of a double gives what strtod gives: plus or minus infinity, or a
// zero of the number's sign.
double leading_double(const char* text);

// The same scan, telling whether a number was there: on success *value is the
// number and *end points just past its text; false when there are no digits.
bool scan_leading_double(const char* text, double* value, const char** end);
// The same scan of the characters [text, limit), which need not end in a
// null character (one there ends the number, as it ends a string).
bool scan_leading_double(const char* text, const char* limit, double* value, const char** end);

// Standard conversion of leading text to a long in base 10, as strtol: white
// space skipped, an optional sign, decimal digits; values beyond a long
// saturate. On success *value is the number and *end points just past it;
// false when there are no digits. Reads [text, limit) as above.
bool scan_leading_long(const char* text, const char* limit, long* value, const char** end);

// Standard conversion of leading text to a signed 32-bit whole number: white
// space skipped, an optional sign, decimal digits; the first other character
// ends it; no digits give 0. Values beyond 32 bits saturate.
int32_t leading_int32(const char* text);

// A double cut toward zero to 32 bits; not-a-number gives 0, values beyond
// the range saturate.
int32_t truncate_to_int32(double value);
