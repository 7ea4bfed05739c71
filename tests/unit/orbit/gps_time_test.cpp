// GPS time: calendar counts, week and seconds of week, clock offsets, date texts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "orbit/gps_time.h"

namespace {

struct EpochCase {
  const char* what;
  int year, month, day, hour, minute;
  double seconds;
  int32_t week;
  double seconds_of_week;
};

// Precise-orbit epochs, taken as GPS time: full weeks across both rollovers,
// the week boundary, truncation of the seconds, and dates past 2038.
const EpochCase kEpochCases[] = {
    {"GPS epoch", 1980, 1, 6, 0, 0, 0.0, 0, 0.0},
    {"first rollover", 1999, 8, 22, 0, 0, 0.0, 1024, 0.0},
    {"second rollover", 2019, 4, 7, 0, 0, 0.0, 2048, 0.0},
    {"last second of week 1114", 2001, 5, 19, 23, 59, 59.0, 1114, 604799.0},
    {"first second of week 1115", 2001, 5, 20, 0, 0, 0.0, 1115, 0.0},
    {"fraction dropped, not rounded", 2001, 5, 20, 0, 0, 59.99999999, 1115, 59.0},
    {"last PC year", 2036, 12, 31, 23, 59, 59.0, 2973, 345599.0},
    {"first second past 32-bit counts", 2038, 1, 19, 3, 14, 8.0, 3028, 184448.0},
    {"2040 epoch", 2040, 7, 1, 12, 0, 0.0, 3156, 43200.0},
};

TEST(GpsTimeFromCalendar, GivesFullWeekAndWholeSeconds) {
  for (const EpochCase& c : kEpochCases) {
    const GpsTime time =
        gps_time_from_calendar(c.year, c.month, c.day, c.hour, c.minute, c.seconds);
    EXPECT_EQ(time.week, c.week) << c.what;
    EXPECT_EQ(time.seconds_of_week, c.seconds_of_week) << c.what;
  }
}

TEST(GpsTimeFromCalendar, CountsPast2038Need64Bits) {
  // 2040-07-01 12:00:00 lies beyond the largest signed 32-bit count.
  const int64_t count = epoch_calendar_seconds(2040, 7, 1, 12, 0, 0.0);
  EXPECT_EQ(count, 2224756800);
  EXPECT_GT(count, static_cast<int64_t>(INT32_MAX));
}

TEST(GpsTimeFromCount, TruncatesTowardZero) {
  struct Case {
    int64_t total;
    int32_t week;
    double seconds_of_week;
  };
  const Case cases[] = {
      {-1, 0, -1.0},            // one second before the epoch
      {-604799, 0, -604799.0},  // the first second of the week before
      {-604800, -1, 0.0},       // the start of the week before
      {-604801, -1, -1.0},      // and one second before that
      {604799, 0, 604799.0},    // the last second of week 0
      {604800, 1, 0.0},         // the start of week 1
  };
  for (const Case& c : cases) {
    const GpsTime time = gps_time_from_count(c.total);
    EXPECT_EQ(time.week, c.week) << c.total;
    EXPECT_EQ(time.seconds_of_week, c.seconds_of_week) << c.total;
  }
}

TEST(GpsTimeFromClock, AppliesTheSiteOffsets) {
  struct Case {
    const char* what;
    int32_t local_to_utc_seconds;
    int32_t gps_utc_seconds;
    int32_t week;
    double seconds_of_week;
  };
  const Case cases[] = {
      {"clock 12 h ahead of UTC", 43200, 13, 1115, 13.0},
      {"clock 3.5 h behind UTC", -12600, 13, 1115, 55813.0},
      {"clock 12 h ahead, no leap seconds, lands on the week start", 43200, 0, 1115, 0.0},
      {"clock 12 h ahead, GPS behind, previous week", 43200, -1, 1114, 604799.0},
  };
  const int64_t clock = calendar_seconds(2001, 5, 20, 12, 0, 0);
  for (const Case& c : cases) {
    const GpsTime time = gps_time_from_clock(clock, c.local_to_utc_seconds, c.gps_utc_seconds);
    EXPECT_EQ(time.week, c.week) << c.what;
    EXPECT_EQ(time.seconds_of_week, c.seconds_of_week) << c.what;
  }
}

TEST(CalendarSeconds, EpochsOfTheCount) {
  EXPECT_EQ(calendar_seconds(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(gps_epoch_seconds(), 315964800);
  EXPECT_EQ(calendar_seconds(1969, 12, 31, 23, 59, 59), -1);
}

// The count against the C library's UTC conversion, which is Gregorian and has
// no leap seconds (the texts below check the centuries around these too).
TEST(CalendarSeconds, MatchesTheLibraryCalendarFrom1901To2099) {
  for (int year = 1901; year <= 2099; year += 7) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, 28, month == 2 ? (year % 4 == 0 ? 29 : 28) : 30}) {
        std::tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = 13;
        fields.tm_min = 7;
        fields.tm_sec = 41;
        EXPECT_EQ(calendar_seconds(year, month, day, 13, 7, 41),
                  static_cast<int64_t>(timegm(&fields)))
            << year << "-" << month << "-" << day;
      }
    }
  }
}

TEST(CalendarSeconds, MonthsOutsideTheYearFoldIntoIt) {
  struct Case {
    int year, month;
    int folded_year, folded_month;
  };
  const Case cases[] = {
      {2000, 13, 2001, 1},   {2000, 0, 1999, 12}, {2000, -11, 1999, 1},
      {2000, -12, 1998, 12}, {2000, 25, 2002, 1}, {2000, 24, 2001, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calendar_seconds(c.year, c.month, 15, 6, 0, 0),
              calendar_seconds(c.folded_year, c.folded_month, 15, 6, 0, 0))
        << c.year << " month " << c.month;
  }
  // Extreme months index no table out of range (the sanitizer build would stop here).
  EXPECT_EQ(calendar_seconds(2000, INT_MAX, 1, 0, 0, 0),
            calendar_seconds(2000 + (INT_MAX - 1) / 12, (INT_MAX - 1) % 12 + 1, 1, 0, 0, 0));
  EXPECT_EQ(
      calendar_seconds(2000, INT_MIN, 1, 0, 0, 0),
      calendar_seconds(2000 - 178956971, 4, 1, 0, 0, 0));  // INT_MIN - 1 = -178956971 * 12 + 3
}

TEST(CalendarSeconds, OtherFieldsSimplyAdd) {
  const int64_t base = calendar_seconds(2001, 2, 1, 0, 0, 0);
  EXPECT_EQ(calendar_seconds(2001, 2, 29, 0, 0, 0), base + 28 * 86400);  // i.e. March 1
  EXPECT_EQ(calendar_seconds(2001, 2, 0, 0, 0, 0), base - 86400);
  EXPECT_EQ(calendar_seconds(2001, 2, 1, 25, -1, 3600), base + 25 * 3600 - 60 + 3600);
}

TEST(EpochCalendarSeconds, CutsSecondsTowardZero) {
  const int64_t minute = calendar_seconds(2001, 5, 20, 0, 0, 0);
  EXPECT_EQ(epoch_calendar_seconds(2001, 5, 20, 0, 0, 59.99999999), minute + 59);
  EXPECT_EQ(epoch_calendar_seconds(2001, 5, 20, 0, 0, -0.5), minute);
  EXPECT_EQ(epoch_calendar_seconds(2001, 5, 20, 0, 0, -1.5), minute - 1);
  EXPECT_EQ(epoch_calendar_seconds(2001, 5, 20, 0, 0, 86400.25), minute + 86400);
}

TEST(EpochCalendarSeconds, NonNumbersAndHugeSecondsStayDefined) {
  const int64_t minute = calendar_seconds(2001, 5, 20, 0, 0, 0);
  EXPECT_EQ(epoch_calendar_seconds(2001, 5, 20, 0, 0, std::nan("")), minute);
  EXPECT_GT(epoch_calendar_seconds(2001, 5, 20, 0, 0, 1e300), minute);
  EXPECT_LT(epoch_calendar_seconds(2001, 5, 20, 0, 0, -1e300), minute);
}

TEST(CalendarText, Texts) {
  struct Case {
    int64_t count;
    const char* text;
  };
  const Case cases[] = {
      {calendar_seconds(2000, 1, 1, 0, 15, 0), "Sat Jan 01 00:15:00 2000\n"},
      {epoch_calendar_seconds(2001, 5, 20, 0, 0, 59.99999999), "Sun May 20 00:00:59 2001\n"},
      {0, "Thu Jan 01 00:00:00 1970\n"},
      {-1, "Wed Dec 31 23:59:59 1969\n"},
      {gps_epoch_seconds(), "Sun Jan 06 00:00:00 1980\n"},
      {calendar_seconds(2000, 2, 29, 23, 59, 59), "Tue Feb 29 23:59:59 2000\n"},
      {calendar_seconds(2036, 12, 31, 23, 59, 59), "Wed Dec 31 23:59:59 2036\n"},
      {calendar_seconds(2040, 7, 1, 12, 0, 0), "Sun Jul 01 12:00:00 2040\n"},
      // Gregorian: 1900 and 2100 are no leap years, so February's 29th day is
      // 1 March (a Thursday, a Monday); 2400 is one.
      {calendar_seconds(1900, 2, 29, 0, 0, 0), "Thu Mar 01 00:00:00 1900\n"},
      {calendar_seconds(2100, 2, 28, 0, 0, 0) + 86400, "Mon Mar 01 00:00:00 2100\n"},
      {calendar_seconds(2100, 2, 29, 12, 0, 0), "Mon Mar 01 12:00:00 2100\n"},
      {calendar_seconds(2400, 2, 29, 12, 0, 0), "Tue Feb 29 12:00:00 2400\n"},
      // Proleptic back to year 0: 0001-01-01 was a Monday.
      {calendar_seconds(1, 1, 1, 0, 0, 0) - 1, "Sun Dec 31 23:59:59    0\n"},
  };
  for (const Case& c : cases) {
    const CalendarText text = calendar_text(c.count);
    EXPECT_STREQ(text.text, c.text) << c.count;
  }
}

// calendar_text against the C library's UTC text (C locale: this program
// never sets one) from the start of `first_year` to the end of `last_year`,
// every `step` seconds.
void expect_library_texts(int first_year, int last_year, int64_t step) {
  const int64_t first = calendar_seconds(first_year, 1, 1, 0, 0, 0);
  const int64_t last = calendar_seconds(last_year, 12, 31, 23, 59, 59);
  for (int64_t count = first; count <= last; count += step) {
    const std::time_t time = static_cast<std::time_t>(count);
    std::tm fields{};
    ASSERT_NE(gmtime_r(&time, &fields), nullptr);
    char expected[64];
    std::strftime(expected, sizeof expected, "%a %b %d %H:%M:%S %Y\n", &fields);
    EXPECT_STREQ(calendar_text(count).text, expected) << count;
  }
}

TEST(CalendarText, MatchesTheLibraryFrom1901To2099) {
  expect_library_texts(1901, 2099, 86400 * 37 + 3671);
}

// The same over the centuries around them, where only a Gregorian count
// agrees: 1700, 1800, 1900, 2100, 2200 and 2300 have no 29 February, 2000 and
// 2400 have one.
TEST(CalendarText, MatchesTheLibraryFrom1601To2499) {
  expect_library_texts(1601, 2499, 86400 * 29 + 3671);
}

// calendar_text reads back through calendar_seconds to the same count, far
// outside 1901 to 2099 and before 1970 too.
TEST(CalendarText, IsTheExactInverseOfCalendarSeconds) {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  static const char* const kWeekdays = "SunMonTueWedThuFriSat";
  for (int64_t count = -70000000000; count <= 70000000000; count += 86400 * 3001 + 17) {
    const CalendarText text = calendar_text(count);
    ASSERT_EQ(std::strlen(text.text), 25u) << text.text;
    char weekday[4], month[4];
    int day, hour, minute, second, year;
    ASSERT_EQ(std::sscanf(text.text, "%3s %3s %d %d:%d:%d %d", weekday, month, &day, &hour, &minute,
                          &second, &year),
              7)
        << text.text;
    const char* month_at = std::strstr(kMonths, month);
    ASSERT_NE(month_at, nullptr) << text.text;
    const int month_number = static_cast<int>(month_at - kMonths) / 3 + 1;
    EXPECT_EQ(calendar_seconds(year, month_number, day, hour, minute, second), count) << text.text;
    const int64_t days = (count >= 0 ? count : count - 86399) / 86400;
    const int64_t weekday_number = ((days + 4) % 7 + 7) % 7;
    EXPECT_EQ(std::string(weekday), std::string(kWeekdays + weekday_number * 3, 3)) << text.text;
  }
}

}  // namespace
