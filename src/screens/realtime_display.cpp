// Menu key 1: the almanac satellites above the site's horizon, redrawn at every
// change of the PC clock's second until a key is pressed.
#include "screens/realtime_display.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "input/site.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "screens/sky_view.h"

namespace {

// An almanac whose reference time is further than this from now, either way,
// gets the update warning. Days.
constexpr double kAlmanacWarningDays = 7.0;
// Key 1 shows no mask: its mask is the horizon. Degrees.
constexpr double kHorizonDegrees = 0.0;
// Lines above the rows: title, empty, PC time, GPS time, age, empty, column header.
constexpr int kHeaderLines = 7;
// Offsets closer than this are the same, minutes (SITE.TXT's hours are decimals).
constexpr double kOffsetToleranceMinutes = 0.5;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kMinutesPerHour = 60.0;

// Lines 1 to 4: title, PC local time and the GPS time of the same reading.
void write_time_lines(int64_t clock, const GpsTime& gps) {
  stdout_printf("     GPS SV's above LON: %f LAT: %f   - any Key to Quit", site.position.longitude,
                site.position.latitude);
  stdout_printf("\n\nPC Local Time = %s", calendar_text(clock).text);
  stdout_printf("GPS Week %ld           Secs %6.0f\n", static_cast<long>(gps.week),
                gps.seconds_of_week);
}

// Line 5: the age of the last table record at this time, not yet ended.
void write_age_line(const GpsTime& gps) {
  const double age = almanac_age_at(gps);
  stdout_printf("Almanac Epoch %6.2f days ", std::fabs(age));
  stdout_write(age < 0.0 ? "in future" : "old");
  if (std::fabs(age) > kAlmanacWarningDays) stdout_write("    --> Almanac needs UPDATING <--");
}

// One table row for a satellite above the horizon.
void write_row(const SkySatellite& row) {
  stdout_printf("\n%2d    %6.2f  %6.2f  ", row.prn, row.azimuth_degrees, row.elevation_degrees);
  stdout_printf("%6.0f  %6.0f  %6.0f", row.enu.east / kMetresPerKilometre,
                row.enu.north / kMetresPerKilometre, row.enu.up / kMetresPerKilometre);
  stdout_printf("   %6.0f", row.range_km);
}

// The rows that fit in a window of `window_rows` (0: unknown, all of them)
// below the header, with `extra_lines` more lines wanted below the count.
// When they do not all fit, the last line left says how many are not shown.
size_t rows_that_fit(size_t rows, int window_rows, int extra_lines) {
  if (window_rows <= 0 || rows == 0) return rows;
  const int room = window_rows - kHeaderLines - extra_lines;  // lines for rows and count
  if (static_cast<long>(rows) <= room) return rows;
  return room > 1 ? static_cast<size_t>(room - 1) : 0;
}

// The rows and the count, with the clock-offset note below them, cut to the
// window. False, after the failure text, when azimuth and elevation cannot
// be computed for this site.
bool write_rows(const GpsTime& gps) {
  SkyView view;
  if (!compute_sky_view(gps, kHorizonDegrees, &view)) {
    for (int i = 0; i < view.above_horizon; ++i) write_row(view.satellites[i]);
    write_sky_failure(view.failed_prn);
    return false;
  }
  const auto listed = static_cast<size_t>(view.above_horizon);
  char note[kClockOffsetNoteSize];
  const bool noted = clock_offset_note(note, sizeof note);
  const size_t shown = rows_that_fit(listed, console_size().rows, noted ? 1 : 0);
  for (size_t i = 0; i < shown; ++i) write_row(view.satellites[i]);
  if (shown < listed) stdout_printf("\n... and %zu more", listed - shown);
  stdout_printf("  %d SV's", view.above_horizon);
  if (noted) stdout_printf("\n%s", note);
  return true;
}

}  // namespace

bool clock_offset_note(char* text, size_t size) {
  int32_t offset = 0;
  if (!clock_utc_offset(&offset)) return false;
  const double hours = site.local_to_utc_hours;
  const double difference_minutes = offset / kSecondsPerMinute - hours * kMinutesPerHour;
  if (std::fabs(difference_minutes) < kOffsetToleranceMinutes) return false;
  std::snprintf(text, size, "Note: the PC clock is now UTC%+.2f, SITE.TXT says %+.2f",
                offset / kSecondsPerHour, hours);
  return true;
}

bool draw_realtime_refresh(long long clock) {
  console_begin_frame();
  const GpsTime gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  write_time_lines(clock, gps);
  write_age_line(gps);
  stdout_write("\n\nPRN     Az      El          Rel XYZ (Km)      Range (Km)");
  const bool drawn = write_rows(gps);
  console_end_frame();
  return drawn;
}

void run_realtime_display() {
  discard_waiting_keys();
  int64_t previous = 0;
  for (;;) {
    // The next second, or at once a key (the screen ends) or a redraw (the
    // same second drawn again, to the window's new size).
    int64_t reading = read_clock_seconds();
    bool redraw = false;
    while (reading == previous && !redraw) {
      check_signals();
      switch (wait_for_key_or_next_second()) {
        case WaitOutcome::key:
          discard_waiting_keys();
          return;
        case WaitOutcome::redraw:
          redraw = true;
          break;
        case WaitOutcome::next_second:
          reading = read_clock_seconds();
          break;
      }
    }
    previous = reading;
    if (!draw_realtime_refresh(reading)) {
      // Only a key pressed after the failure text counts.
      discard_waiting_keys();
      read_key();
      return;
    }
    if (key_waiting()) {
      discard_waiting_keys();
      return;
    }
  }
}
