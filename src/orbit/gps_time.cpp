// GPS time from the PC clock and from calendar dates (IS-GPS-200 time scale).
#include "orbit/gps_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t kSecondsPerDay = 86400;         // s, every day of the count
constexpr int64_t kSecondsPerHour = 3600;         // s
constexpr int64_t kSecondsPerMinute = 60;         // s
constexpr double kSecondsPerWeekReal = 604800.0;  // s, divisor of the remainder
constexpr int64_t kDaysPerYear = 365;
constexpr int64_t kDaysPerFourYears = 1461;  // three common years and one leap year
constexpr int kCountYear = 1970;             // 1970-01-01 00:00:00 is count 0
constexpr int kCycleYear = 1968;             // leap year that opens the cycle holding 1970
constexpr int64_t kDaysFromCycleYear = 731;  // 1968-01-01 to 1970-01-01
constexpr int kThursday = 4;                 // weekday of 1970-01-01, Sunday = 0
// Beyond this a whole-seconds count is no longer exact as a double (2^53).
constexpr double kLargestExactSeconds = 9007199254740992.0;

// Days before the first of each month in a common year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr const char* kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Division and remainder rounding toward minus infinity, for counts before 1970.
int64_t floor_div(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if (value % divisor != 0 && (value < 0) != (divisor < 0)) --quotient;
  return quotient;
}
int64_t floor_mod(int64_t value, int64_t divisor) {
  return value - floor_div(value, divisor) * divisor;
}

// Every year divisible by 4 is a leap year, as the count assumes.
bool is_leap_year(int64_t year) { return floor_mod(year, 4) == 0; }

// Days from 1970-01-01 to the first of January of `year`.
int64_t days_before_year(int64_t year) {
  // Leap years in [1970, year) minus those in [year, 1970) for earlier years,
  // both as the difference of the counts of multiples of 4 below each year.
  const int64_t leap_days = floor_div(year - 1, 4) - floor_div(kCountYear - 1, 4);
  return (year - kCountYear) * kDaysPerYear + leap_days;
}

}  // namespace

// Seconds since 1970-01-01 00:00:00 of a calendar date and time, 86400 s a
// day, every year divisible by 4 a leap year. Months outside 1..12 carry into
// the year (month 13 is January of the next year, month 0 December of the year
// before); day, hour, minute and second add as they are.
int64_t calendar_seconds(int year, int month, int day, int hour, int minute, int second) {
  const int64_t month_index = static_cast<int64_t>(month) - 1;
  const int64_t full_year = year + floor_div(month_index, 12);
  const int64_t month_in_year = floor_mod(month_index, 12);
  int64_t days = days_before_year(full_year) + kDaysBeforeMonth[month_in_year] + day - 1;
  if (month_in_year >= 2 && is_leap_year(full_year)) ++days;
  return days * kSecondsPerDay + hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

int64_t gps_epoch_seconds() { return calendar_seconds(1980, 1, 6, 0, 0, 0); }

// Week and seconds of week of a count since the GPS epoch, both truncating
// toward zero (a count of -1 is week 0, -1.0 s).
GpsTime gps_time_from_count(int64_t total) {
  GpsTime time;
  time.week = static_cast<int32_t>(total / kSecondsPerWeek);
  time.seconds_of_week = std::fmod(static_cast<double>(total), kSecondsPerWeekReal);
  return time;
}

// GPS time of a PC clock reading: the clock's seconds since the GPS epoch,
// minus the clock's offset from UTC, plus GPS minus UTC (all seconds).
GpsTime gps_time_from_clock(int64_t clock, int32_t local_to_utc_seconds, int32_t gps_utc_seconds) {
  const int64_t total = clock - gps_epoch_seconds() - local_to_utc_seconds + gps_utc_seconds;
  return gps_time_from_count(total);
}

// calendar_seconds of a precise-orbit epoch with its seconds cut toward zero.
// Seconds that are not a number count as 0, and counts beyond 2^53 s (far
// outside any calendar) are held there, so no conversion overflows.
int64_t epoch_calendar_seconds(int year, int month, int day, int hour, int minute, double seconds) {
  double whole = std::trunc(seconds);
  if (std::isnan(whole)) whole = 0.0;
  if (whole > kLargestExactSeconds) whole = kLargestExactSeconds;
  if (whole < -kLargestExactSeconds) whole = -kLargestExactSeconds;
  return calendar_seconds(year, month, day, hour, minute, 0) + static_cast<int64_t>(whole);
}

// GPS time of a precise-orbit epoch, which is GPS time already.
GpsTime gps_time_from_calendar(int year, int month, int day, int hour, int minute, double seconds) {
  return gps_time_from_count(epoch_calendar_seconds(year, month, day, hour, minute, seconds) -
                             gps_epoch_seconds());
}

namespace {

struct CalendarDate {
  int64_t year;
  int month_index;  // 0 for January
  int day_of_month;
};

// Date of a day number counted from 1970-01-01 (day 0), by four-year cycles
// from 1968, each opening with its leap year.
CalendarDate date_of_day(int64_t days) {
  const int64_t cycle_days = days + kDaysFromCycleYear;
  CalendarDate date;
  date.year = kCycleYear + 4 * floor_div(cycle_days, kDaysPerFourYears);
  int64_t day_of_year = floor_mod(cycle_days, kDaysPerFourYears);
  if (day_of_year >= kDaysPerYear + 1) {
    day_of_year -= kDaysPerYear + 1;
    date.year += 1 + day_of_year / kDaysPerYear;
    day_of_year %= kDaysPerYear;
  }
  const bool leap = is_leap_year(date.year);
  const auto month_start = [leap](int month_index) {
    return kDaysBeforeMonth[month_index] + ((leap && month_index >= 2) ? 1 : 0);
  };
  date.month_index = 11;
  while (date.month_index > 0 && day_of_year < month_start(date.month_index)) --date.month_index;
  date.day_of_month = static_cast<int>(day_of_year - month_start(date.month_index) + 1);
  return date;
}

}  // namespace

CalendarFields calendar_fields(int64_t count) {
  const int64_t days = floor_div(count, kSecondsPerDay);
  const int64_t second_of_day = floor_mod(count, kSecondsPerDay);
  const CalendarDate date = date_of_day(days);
  return CalendarFields{date.year,
                        date.month_index + 1,
                        date.day_of_month,
                        static_cast<int>(second_of_day / kSecondsPerHour),
                        static_cast<int>(second_of_day % kSecondsPerHour / kSecondsPerMinute),
                        static_cast<int>(second_of_day % kSecondsPerMinute),
                        static_cast<int>(floor_mod(days + kThursday, 7))};
}

// "Www Mmm dd hh:mm:ss yyyy\n" of a count of calendar_seconds, its exact inverse.
CalendarText calendar_text(int64_t count) {
  const CalendarFields date = calendar_fields(count);
  // Formatted with room for any count, then cut to the record's size: years
  // of up to ten characters fit whole.
  char full[128];
  const int length = std::snprintf(full, sizeof full, "%s %s %02d %02d:%02d:%02d %4lld\n",
                                   kWeekdayNames[date.weekday], kMonthNames[date.month - 1],
                                   date.day, date.hour, date.minute, date.second,
                                   static_cast<long long>(date.year));
  CalendarText result;
  const size_t kept =
      std::min(static_cast<size_t>(length < 0 ? 0 : length), sizeof result.text - 1);
  std::memcpy(result.text, full, kept);
  result.text[kept] = '\0';
  return result;
}
