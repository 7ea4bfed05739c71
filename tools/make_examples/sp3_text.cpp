// SP3-c text: the header block, the epoch lines and the position lines.
#include "sp3_text.h"

#include <cstdint>
#include <string>

#include "orbit/gps_time.h"
#include "text_format.h"

namespace make_examples {
namespace {

constexpr double kMicrosecondsPerSecond = 1.0e6;

constexpr int64_t kGpsEpochUnixSeconds = 315964800;  // 1980-01-06 00:00:00 from 1970-01-01
constexpr int64_t kMjdOfUnixEpoch = 40587;           // Modified Julian Date of 1970-01-01

struct CivilDate {
  int year;
  int month;
  int day;
};

// Gregorian date of a count of days since 1970-01-01 (H. Hinnant's
// civil_from_days).
CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  date.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

// The SP3 date and time fields of a GPS count: "YYYY MM DD HH MM SS.SSSSSSSS".
std::string sp3_date(int64_t gps_count) {
  const int64_t unix_seconds = gps_count + kGpsEpochUnixSeconds;
  const CivilDate date = civil_from_days(unix_seconds / 86400);
  const int64_t second_of_day = unix_seconds % 86400;
  return printf_string("%4d %2d %2d %2d %2d %11.8f", date.year, date.month, date.day,
                static_cast<int>(second_of_day / 3600), static_cast<int>(second_of_day % 3600 / 60),
                static_cast<double>(second_of_day % 60));
}

// The SP3-c header: the two time lines, five satellite lines, five accuracy
// lines (0: unknown), the %c, %f and %i lines and four comment lines.
std::string sp3_header(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  constexpr int kIdsPerLine = 17;
  constexpr int kIdLines = 5;
  const GpsTime first = gps_time_from_count(span.first);
  const int64_t mjd_day = (span.first + kGpsEpochUnixSeconds) / 86400 + kMjdOfUnixEpoch;
  std::string text = printf_string("#cP%s %7d ORBIT IGb20 FIT XMPL\n", sp3_date(span.first).c_str(), span.epochs);
  text += printf_string("## %4d %15.8f %14.8f %5lld %15.13f\n", first.week, first.seconds_of_week,
                 static_cast<double>(span.interval), static_cast<long long>(mjd_day), 0.0);
  for (int line = 0; line < kIdLines; ++line) {
    text += line == 0 ? printf_string("+   %2d   ", static_cast<int>(satellites.size())) : std::string("+        ");
    for (int k = line * kIdsPerLine; k < (line + 1) * kIdsPerLine; ++k) {
      text += k < static_cast<int>(satellites.size()) ? printf_string("G%02d", satellites[k].almanac.prn)
                                                      : std::string("  0");
    }
    text += "\n";
  }
  std::string unknown_accuracies;
  for (int k = 0; k < kIdsPerLine; ++k) unknown_accuracies += "  0";
  for (int line = 0; line < kIdLines; ++line) text += "++       " + unknown_accuracies + "\n";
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
