// The one calendar of the program: the proleptic Gregorian calendar, counted
// in seconds from 1970-01-01 00:00:00 with every day 86400 s (no time zone,
// no leap seconds). Orbit, commands and tests all count dates with it.
#pragma once
#include <cstdint>

// Gregorian leap years: every fourth year, but not whole centuries unless
// divisible by 400 (2000 is one, 2100 is not).
bool is_leap_year(int64_t year);
// Days of `month` (1 to 12) in `year`.
int days_in_month(int64_t year, int month);
// True when the fields name a real date and time: month 1-12, the month's
// days, hour 0-23, minute 0-59, second 0-59.
bool is_calendar_date(int64_t year, int month, int day, int hour, int minute, int second);

// Days from 1970-01-01 to a date (negative before it), for any year;
// month 1 to 12 and day 1 to 31. H. Hinnant's days_from_civil.
int64_t days_from_civil(int64_t year, int month, int day);

// Seconds since 1970-01-01 00:00:00 of a calendar date and time. Months
// outside 1..12 carry into the year (month 13 is January of the next year,
// month 0 December of the year before); day, hour, minute and second add as
// they are, so no input is refused.
int64_t calendar_seconds(int64_t year, int month, int day, int hour, int minute, int second);

// The calendar fields of a count of calendar_seconds, its exact inverse.
struct CalendarFields {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
  int weekday;  // 0 for Sunday
};
CalendarFields calendar_fields(int64_t count);

// "Www Mmm dd hh:mm:ss yyyy\n", 24 characters and a line feed.
struct CalendarText {
  char text[32];
};
CalendarText calendar_text(int64_t count);
