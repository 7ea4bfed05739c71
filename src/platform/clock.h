// The PC clock: the machine's local wall-clock time as calendar fields.
#pragma once

struct ClockReading {
  int year;
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;
  int minute;
  int second;
};

ClockReading read_clock();
// Sleeps until the clock's second has changed from the one read last by
// read_clock, or a little less when a signal arrives. Never spins.
void sleep_until_next_second();
