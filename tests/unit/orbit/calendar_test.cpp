// The one calendar: proleptic Gregorian counts of seconds from 1970, their
// inverse, and the leap-year and date rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "orbit/calendar.h"

namespace {

// Days of each month by the Gregorian rule, counted from scratch: the check
// the calendar's closed forms are held against.
int brute_days_in_month(int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

TEST(Calendar, LeapYearsAreGregorian) {
  const struct {
    int64_t year;
    bool leap;
  } kCases[] = {{1900, false}, {1980, true},  {1999, false}, {2000, true}, {2024, true},
                {2100, false}, {2200, false}, {2400, true},  {1600, true}, {-4, true}};
  for (const auto& c : kCases) EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
}

// Every day from 1600 to 2500 follows the day before it, and the count and
// its inverse agree, on a walk through the months as a brute-force calendar
// counts them.
TEST(Calendar, EveryDayFrom1600To2500FollowsTheDayBefore) {
  int64_t expected = days_from_civil(1600, 1, 1);
  for (int64_t year = 1600; year <= 2500; ++year) {
    for (int month = 1; month <= 12; ++month) {
      ASSERT_EQ(days_in_month(year, month), brute_days_in_month(year, month))
          << year << "-" << month;
      for (int day = 1; day <= brute_days_in_month(year, month); ++day) {
        ASSERT_EQ(days_from_civil(year, month, day), expected)
            << year << "-" << month << "-" << day;
        const CalendarFields f = calendar_fields(expected * 86400 + 3661);
        ASSERT_EQ(f.year, year);
        ASSERT_EQ(f.month, month);
        ASSERT_EQ(f.day, day);
        ASSERT_EQ(f.hour * 10000 + f.minute * 100 + f.second, 10101);
        ++expected;
      }
    }
  }
}

// Dates checked against the C library's own Gregorian arithmetic (timegm),
// where 64-bit time_t reaches them.
TEST(Calendar, CountsAgreeWithTheCLibrary) {
  const struct {
    int year, month, day, hour, minute, second;
  } kDates[] = {{1970, 1, 1, 0, 0, 0},   {1980, 1, 6, 0, 0, 0},      {2000, 2, 29, 12, 0, 0},
                {2038, 1, 19, 3, 14, 8}, {2099, 12, 31, 23, 59, 59}, {2100, 2, 28, 23, 59, 59},
                {2100, 3, 1, 0, 0, 0},   {2400, 2, 29, 6, 30, 0},    {1969, 12, 31, 23, 59, 59}};
  for (const auto& d : kDates) {
    std::tm fields{};
    fields.tm_year = d.year - 1900;
    fields.tm_mon = d.month - 1;
    fields.tm_mday = d.day;
    fields.tm_hour = d.hour;
    fields.tm_min = d.minute;
    fields.tm_sec = d.second;
    const int64_t expected = static_cast<int64_t>(timegm(&fields));
    EXPECT_EQ(calendar_seconds(d.year, d.month, d.day, d.hour, d.minute, d.second), expected)
        << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(Calendar, TheDayAfter28February2100IsMonday1March) {
  const int64_t count = calendar_seconds(2100, 2, 28, 0, 0, 0) + 86400;
  EXPECT_STREQ(calendar_text(count).text, "Mon Mar 01 00:00:00 2100\n");
  EXPECT_STREQ(calendar_text(calendar_seconds(2000, 2, 29, 0, 0, 0)).text,
               "Tue Feb 29 00:00:00 2000\n");
}

TEST(Calendar, MonthsOutsideTheYearCarryIntoIt) {
  EXPECT_EQ(calendar_seconds(2025, 13, 1, 0, 0, 0), calendar_seconds(2026, 1, 1, 0, 0, 0));
  EXPECT_EQ(calendar_seconds(2025, 0, 1, 0, 0, 0), calendar_seconds(2024, 12, 1, 0, 0, 0));
  EXPECT_EQ(calendar_seconds(2025, 1, 32, 0, 0, 0), calendar_seconds(2025, 2, 1, 0, 0, 0));
}

TEST(Calendar, RealDatesAndTimes) {
  const struct {
    int year, month, day, hour, minute, second;
    bool real;
    // clang-format off
  } kCases[] = {
      {2026, 12, 24, 12, 0, 0, true},  {2026, 13, 24, 0, 0, 0, false}, {2026, 12, 32, 0, 0, 0, false},
      {2026, 2, 29, 0, 0, 0, false},   {2024, 2, 29, 0, 0, 0, true},   {2100, 2, 29, 0, 0, 0, false},
      {2026, 1, 1, 24, 0, 0, false},   {2026, 1, 1, 23, 60, 0, false}, {2026, 1, 1, 23, 59, 60, false},
      {2026, 0, 1, 0, 0, 0, false},    {2026, 4, 31, 0, 0, 0, false},  {2026, 1, 0, 0, 0, 0, false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    EXPECT_EQ(is_calendar_date(c.year, c.month, c.day, c.hour, c.minute, c.second), c.real)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
        << c.second;
  }
}

}  // namespace
