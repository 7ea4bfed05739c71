// YUMA text: the records as the published files write them.
#include "yuma_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text_format.h"

namespace make_examples {
namespace {

constexpr int kFileWeekModulus = 1024;  // the YUMA file gives the week modulo 1024

std::string yuma_line(const char* label, const std::string& value) {
  // Pads the label to 27 columns so that the values of a record line up.
  return printf_string("%-27s%s\n", label, value.c_str());
}

}  // namespace

std::string yuma_exponent(double value) {
  // Zero needs its own case: the general path adds 1 to the exponent and would write E+001.
  if (value == 0.0) return " 0.0000000000E+000";
  char scientific[32];  // "d.dddddddddde+xx": ten significant digits
  // The absolute value keeps the character positions fixed: first digit at 0, nine more from 2,
  // exponent sign at 12. The sign of the value is written separately below.
  std::snprintf(scientific, sizeof scientific, "%.9e", std::fabs(value));
  // Moving the decimal point one place left raises the exponent by 1: 6.356239319e-04 becomes
  // 0.6356239319E-003, and 0.5 gets E+000.
  const int exponent = std::atoi(scientific + 12) + 1;
  const std::string digits = std::string(1, scientific[0]) + std::string(scientific + 2, 9);
  return printf_string("%c0.%sE%c%03d", value < 0.0 ? '-' : ' ', digits.c_str(), exponent < 0 ? '-' : '+',
                std::abs(exponent));
}

// strtod skips the blank that stands in the sign column of positive values, and returns 0 for text
// that holds no number.
double as_printed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The blank flag in these patterns reserves the sign column, so positive and negative values have
// equal width. The number of decimals sets the rounding that as_printed then sees.
std::string inclination_text(double value) { return printf_string("% .10f", value); }
std::string perigee_text(double value) { return printf_string("% .9f", value); }
std::string sqrt_a_text(double value) { return printf_string("% .6f", value); }

std::string yuma_record(const AlmanacRecord& r) {
  // Week 2450 is written as 402. The title line and the closing week line both use this value, so
  // they agree.
  const int file_week = r.week % kFileWeekModulus;
  std::string text = printf_string("******** Week %d almanac for PRN-%02d ********\n", file_week, r.prn);
  text += yuma_line("ID:", printf_string(" %02d", r.prn));
  text += yuma_line("Health:", printf_string(" %03d", r.health));
  text += yuma_line("Eccentricity:", yuma_exponent(r.eccentricity));
  text += yuma_line("Time of Applicability(s):", printf_string("%.4f", r.toa));
  text += yuma_line("Orbital Inclination(rad):", inclination_text(r.inclination));
  text += yuma_line("Rate of Right Ascen(r/s):", yuma_exponent(r.right_ascension_rate));
  text += yuma_line("SQRT(A)  (m 1/2):", sqrt_a_text(r.sqrt_a));
  text += yuma_line("Right Ascen at Week(rad):", yuma_exponent(r.right_ascension));
  text += yuma_line("Argument of Perigee(rad):", perigee_text(r.arg_of_perigee));
  text += yuma_line("Mean Anom(rad):", yuma_exponent(r.mean_anomaly));
  text += yuma_line("Af0(s):", yuma_exponent(r.af0));
  text += yuma_line("Af1(s/s):", yuma_exponent(r.af1));
  text += yuma_line("week:", printf_string("%5d", file_week));
  return text + "\n";
}

std::string almanac_text(const std::vector<AlmanacRecord>& records) {
  std::string text;
  // Records keep the order of the vector, and an empty vector gives an empty text.
  for (const AlmanacRecord& record : records) text += yuma_record(record);
  return text;
}

}  // namespace make_examples
