// GPS time from the PC clock and from calendar dates (IS-GPS-200 time scale).
#include "orbit/gps_time.h"

#include <cmath>

#include "orbit/constants.h"

namespace {

// Beyond this a whole-seconds count is no longer exact as a double (2^53).
constexpr double kLargestExactSeconds = 9007199254740992.0;

}  // namespace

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
