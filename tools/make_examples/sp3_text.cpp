// SP3-c text: the header block, the epoch lines and the position lines.
#include "sp3_text.h"

#include <cstdint>
#include <string>

#include "orbit/gps_time.h"
#include "text_format.h"

namespace make_examples {
namespace {

// Turns the satellites and an epoch span into one SP3-c text. sp3_text starts with sp3_header,
// then walks the epochs in order and the satellites within each, computing position and clock for
// that instant. sp3_date writes both the start time in the header and the time on each epoch line,
// so the two have one format. Positions come in metres and clocks in seconds, and become
// kilometres and microseconds just before a line is printed.
constexpr double kMicrosecondsPerSecond = 1.0e6;

constexpr int64_t kMjdOfUnixEpoch = 40587;  // Modified Julian Date of 1970-01-01

// The SP3 date and time fields of a GPS count: "YYYY MM DD HH MM SS.SSSSSSSS".
std::string sp3_date(int64_t gps_count) {
  const CalendarFields date = calendar_fields(gps_count + gps_epoch_seconds());
  return printf_string("%4d %2d %2d %2d %2d %11.8f", static_cast<int>(date.year), date.month,
                       date.day, date.hour, date.minute, static_cast<double>(date.second));
}

// The SP3-c header: the two time lines, five satellite lines, five accuracy
// lines (0: unknown), the %c, %f and %i lines and four comment lines.
std::string sp3_header(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  constexpr int kIdsPerLine = 17;
  constexpr int kIdLines = 5;
  const GpsTime first = gps_time_from_count(span.first);
  // Integer division drops the time of day and leaves whole days since 1970. A start at GPS count
  // 0, 1980-01-06, gives 3657 + 40587 = 44244.
  const int64_t mjd_day = (span.first + gps_epoch_seconds()) / 86400 + kMjdOfUnixEpoch;
  std::string text =
      printf_string("#cP%s %7d ORBIT IGb20 FIT XMPL\n", sp3_date(span.first).c_str(), span.epochs);
  text += printf_string("## %4d %15.8f %14.8f %5lld %15.13f\n", first.week, first.seconds_of_week,
                        static_cast<double>(span.interval), static_cast<long long>(mjd_day), 0.0);
  for (int line = 0; line < kIdLines; ++line) {
    text += line == 0 ? printf_string("+   %2d   ", static_cast<int>(satellites.size()))
                      : std::string("+        ");
    // The five lines hold 85 slots, so satellites beyond that would not be listed. With 31
    // satellites the second line takes indices 17 to 30 and fills its last three slots with zeros.
    for (int k = line * kIdsPerLine; k < (line + 1) * kIdsPerLine; ++k) {
      text += k < static_cast<int>(satellites.size())
                  ? printf_string("G%02d", satellites[k].almanac.prn)
                  : std::string("  0");
    }
    text += "\n";
  }
  std::string unknown_accuracies;
  for (int k = 0; k < kIdsPerLine; ++k) unknown_accuracies += "  0";
  for (int line = 0; line < kIdLines; ++line) text += "++       " + unknown_accuracies + "\n";
  // The % lines are appended as plain strings, because in a printf_string pattern their % would
  // start a conversion.
  text += "%c G  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n";
  text += "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  for (const char* comment : {"/* SYNTHETIC EXAMPLE ORBITS WRITTEN BY make_examples",
                              "/* KEPLER ORBITS WITH J2 SECULAR AND SHORT-PERIOD TERMS",
                              "/* FOR THE ALMANAC OF GPS WEEK 2450 - NOT REAL DATA",
                              "/* ECEF KM, CLOCK MICROSECONDS FROM AF0/AF1, GPS TIME"}) {
    text += printf_string("%-60s\n", comment);
  }
  return text;
}

}  // namespace

std::string sp3_text(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  std::string text = sp3_header(satellites, span);
  for (int k = 0; k < span.epochs; ++k) {
    const int64_t count = epoch_count(span, k);
    text += "*  " + sp3_date(count) + "\n";
    for (const Satellite& s : satellites) {
      // One tk serves both the orbit and the clock, so they belong to the same instant. With af0
      // 1e-4, af1 1e-11 and tk 3600 the clock is 100.036 microseconds.
      const double tk = seconds_from_toa(s, count);
      const EcefPosition p = precise_position(s, tk);
      const double clock_us = (s.almanac.af0 + s.almanac.af1 * tk) * kMicrosecondsPerSecond;
      text += printf_string("PG%02d%14.6f%14.6f%14.6f%14.6f\n", s.almanac.prn, p.x / kMetresPerKm,
                            p.y / kMetresPerKm, p.z / kMetresPerKm, clock_us);
    }
  }
  return text + "EOF\n";
}

}  // namespace make_examples
