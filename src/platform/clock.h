// The PC clock: the machine's local wall-clock time as calendar fields.
#pragma once
#include <cstdint>

struct ClockReading {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
};

ClockReading read_clock();

// How far the clock's reading taken last by read_clock was from UTC, seconds
// east (the machine's own offset, daylight saving included). False when the
// platform does not know it.
bool clock_utc_offset(int32_t* seconds);

// The machine's offset from UTC, seconds east (daylight saving included), when
// its clock shows the local calendar time `local` (mktime: a time that a
// change of offset skips or shows twice takes the offset the C library
// gives it). False when the platform does not know it.
bool clock_utc_offset_at(const ClockReading& local, int32_t* seconds);
// The same at the instant `utc_seconds`, seconds since 1970-01-01 00:00:00
// UTC (localtime): unambiguous, also across a change.
bool clock_utc_offset_at_instant(int64_t utc_seconds, int32_t* seconds);

enum class WaitOutcome { next_second, key, redraw };
// Waits until the clock's second has changed from the one read last by
// read_clock, a key is waiting (end of input counts as one), or the screen is
// to be drawn again, whichever comes first; says which. Never spins.
WaitOutcome wait_for_key_or_next_second();
