// GPS time from the PC clock and from calendar dates (IS-GPS-200 time scale).
//
// Seconds counts are 64-bit so that precise-orbit epochs after January 2038
// work; every date the program meets in practice fits 32 bits as well.
#pragma once
#include <cstdint>

#include "orbit/types.h"

inline constexpr int32_t kSecondsPerWeek = 604800;

// Seconds from 1970-01-01 00:00:00 to the given date and time; every day is
// 86400 s and every year divisible by 4 is a leap year (Gregorian for 1901 to
// 2099). No time zone. Out-of-range months fold into the year, other fields
// simply add, so no input is refused.
int64_t calendar_seconds(int year, int month, int day, int hour, int minute, int second);

// calendar_seconds of the GPS epoch 1980-01-06 00:00:00, that is 315964800.
int64_t gps_epoch_seconds();

// Week and seconds of week of a count of seconds since the GPS epoch; both
// truncate toward zero, so -1 gives week 0 and -1.0 s.
GpsTime gps_time_from_count(int64_t total);

// GPS time of a PC clock reading (calendar_seconds of the clock's fields):
// clock - epoch - local_to_utc_seconds + gps_utc_seconds.
GpsTime gps_time_from_clock(int64_t clock, int32_t local_to_utc_seconds, int32_t gps_utc_seconds);

// GPS time of a precise-orbit epoch, taken as GPS time already; the seconds
// are cut to their whole part (59.9 counts as 59).
GpsTime gps_time_from_calendar(int year, int month, int day, int hour, int minute, double seconds);

// The calendar fields of a count of calendar_seconds, its exact inverse
// (every year divisible by 4 a leap year, as the count has it).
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

// calendar_seconds of a precise-orbit epoch with its seconds cut to whole seconds.
int64_t epoch_calendar_seconds(int year, int month, int day, int hour, int minute, double seconds);
