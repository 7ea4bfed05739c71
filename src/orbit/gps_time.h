// GPS time from the PC clock and from calendar dates (IS-GPS-200 time scale).
//
// Seconds counts are 64-bit so that precise-orbit epochs after January 2038
// work; every date the program meets in practice fits 32 bits as well.
#pragma once
#include <cstdint>

#include "orbit/calendar.h"
#include "orbit/constants.h"
#include "orbit/types.h"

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

// calendar_seconds of a precise-orbit epoch with its seconds cut to whole seconds.
int64_t epoch_calendar_seconds(int year, int month, int day, int hour, int minute, double seconds);
