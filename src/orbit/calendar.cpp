// The proleptic Gregorian calendar on a count of seconds from 1970.
#include "orbit/calendar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orbit/constants.h"

namespace {

constexpr int kThursday = 4;  // weekday of 1970-01-01, Sunday = 0
// A 400-year cycle of the Gregorian calendar, days; 1970-01-01 is day
// 719468 counted from 0000-03-01.
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kDaysFromEraStartTo1970 = 719468;

constexpr const char* kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division and remainder rounding toward minus infinity, for counts before 1970.
int64_t floor_div(int64_t value, int64_t divisor) {
  // C++ division truncates toward zero, so the quotient is one too high when the division is
  // inexact and the signs differ: -1 / 86400 gives 0, corrected here to -1.
  int64_t quotient = value / divisor;
  if (value % divisor != 0 && (value < 0) != (divisor < 0)) --quotient;
  return quotient;
}
int64_t floor_mod(int64_t value, int64_t divisor) {
  // With a positive divisor the result lies in [0, divisor), so -1 modulo 86400 is 86399, a valid
  // second of the day.
  return value - floor_div(value, divisor) * divisor;
}

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

// The date of a day counted from 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate civil_from_days(int64_t days) {
  // Counting from 1 March puts the leap day at the end of the counted year, so month lengths
  // before it do not depend on the year.
  days += kDaysFromEraStartTo1970;
  const int64_t era = floor_div(days, kDaysPerEra);
  const int64_t day_of_era = days - era * kDaysPerEra;
  // Takes out the leap days so that a plain division by 365 gives the year, 0 to 399. The last
  // term holds back the era's final day: 146096 - 100 + 4 - 1 = 145999, which gives 399, not 400.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // March to July, like August to December, span 153 days, so this line reproduces the 31 and 30
  // day pattern: day 30 gives 152 / 153 = 0 (31 March), day 31 gives 157 / 153 = 1 (1 April).
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 for March
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  date.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a year counted from March, so they belong to the next calendar
  // year.
  date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

}  // namespace

bool is_leap_year(int64_t year) {
  return floor_mod(year, 4) == 0 && (floor_mod(year, 100) != 0 || floor_mod(year, 400) == 0);
}

int days_in_month(int64_t year, int month) {
  // Also keeps the table index below within bounds.
  if (month < 1 || month > 12) return 0;
  return (month == 2 && is_leap_year(year)) ? 29 : kDaysOfMonth[month - 1];
}

bool is_calendar_date(int64_t year, int month, int day, int hour, int minute, int second) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month) && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int64_t days_from_civil(int64_t year, int month, int day) {
  // 1970-01-01 becomes month 10 of year 1969: era 4, year of era 369, day of year 306, day of era
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floor_div(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - kDaysFromEraStartTo1970;
}

int64_t calendar_seconds(int64_t year, int month, int day, int hour, int minute, int second) {
  // Widened before the subtraction, so even the lowest int month cannot overflow.
  const int64_t month_index = static_cast<int64_t>(month) - 1;
  const int64_t full_year = year + floor_div(month_index, 12);
  const int month_in_year = static_cast<int>(floor_mod(month_index, 12)) + 1;
  // The day is added outside the date conversion, so day 0 gives the last day of the month before.
  const int64_t days = days_from_civil(full_year, month_in_year, 1) + day - 1;
  return days * kSecondsPerDay + hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

CalendarFields calendar_fields(int64_t count) {
  // Flooring keeps the time of day positive before 1970: count -1 is day -1, second 86399, or
  // Wednesday 1969-12-31 23:59:59.
  const int64_t days = floor_div(count, kSecondsPerDay);
  const int64_t second_of_day = floor_mod(count, kSecondsPerDay);
  const CivilDate date = civil_from_days(days);
  return CalendarFields{date.year,
                        date.month,
                        date.day,
                        static_cast<int>(second_of_day / kSecondsPerHour),
                        static_cast<int>(second_of_day % kSecondsPerHour / kSecondsPerMinute),
                        static_cast<int>(second_of_day % kSecondsPerMinute),
                        static_cast<int>(floor_mod(days + kThursday, 7))};
}

CalendarText calendar_text(int64_t count) {
  const CalendarFields date = calendar_fields(count);
  // Formatted with room for any count, then cut to the record's size: years
  // of up to ten characters fit whole.
  char full[128];
  const int length =
      std::snprintf(full, sizeof full, "%s %s %02d %02d:%02d:%02d %4lld\n",
                    kWeekdayNames[date.weekday], kMonthNames[date.month - 1], date.day, date.hour,
                    date.minute, date.second, static_cast<long long>(date.year));
  CalendarText result;
  // snprintf returns a negative number on error, which would turn into a huge size; it counts as
  // empty text here. The upper bound leaves a byte for the terminator.
  const size_t kept =
      std::min(static_cast<size_t>(length < 0 ? 0 : length), sizeof result.text - 1);
  std::memcpy(result.text, full, kept);
  result.text[kept] = '\0';
  return result;
}
