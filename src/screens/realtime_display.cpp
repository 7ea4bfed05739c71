// Menu key 1: the almanac satellites above the site's horizon, redrawn at every
// change of the PC clock's second until a key is pressed.
#include "screens/realtime_display.h"

#include <cmath>
#include <cstdint>

#include "input/almanac.h"
#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace {

// An almanac whose reference time is further than this from now, either way,
// gets the update warning. Days.
constexpr double kAlmanacWarningDays = 7.0;
// Satellites strictly above this elevation are listed. Degrees.
constexpr double kHorizonDegrees = 0.0;

int64_t clock_count() {
  const ClockReading r = read_clock();
  return calendar_seconds(r.year, r.month, r.day, r.hour, r.minute, r.second);
}

// Reads the clock until its count differs from `previous`, sleeping to the
// next second in between (never spinning), and returns the new reading.
int64_t wait_for_new_second(int64_t previous) {
  int64_t reading = clock_count();
  while (reading == previous) {
    check_signals();
    sleep_until_next_second();
    reading = clock_count();
  }
  return reading;
}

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
  if (almanac_table.count > 0) {
    satellite_position(almanac_table.records[almanac_table.count - 1], gps.seconds_of_week,
                       static_cast<int16_t>(gps.week));
  }
  const double age = almanac_age_days;
  stdout_printf("Almanac Epoch %6.2f days ", std::fabs(age));
  stdout_write(age < 0.0 ? "in future" : "old");
  if (std::fabs(age) > kAlmanacWarningDays) stdout_write("    --> Almanac needs UPDATING <--");
}

// One table row for a satellite above the horizon; relative_enu holds its offset.
void write_row(int16_t prn, double azimuth_degrees, double elevation_degrees) {
  const double range_km =
      (relative_enu.up / kMetresPerKilometre) / std::sin(degrees_to_radians(elevation_degrees));
  stdout_printf("\n%2d    %6.2f  %6.2f  ", prn, azimuth_degrees, elevation_degrees);
  stdout_printf("%6.0f  %6.0f  %6.0f", relative_enu.east / kMetresPerKilometre,
                relative_enu.north / kMetresPerKilometre, relative_enu.up / kMetresPerKilometre);
  stdout_printf("   %6.0f", range_km);
}

// The rows and the count. False, after the failure text, when azimuth and
// elevation cannot be computed for this site.
bool write_rows(const GpsTime& gps) {
  int16_t listed = 0;
  for (int slot = 0; slot < almanac_table.count; ++slot) {
    const AlmanacRecord& record = almanac_table.records[slot];
    const EcefPosition position =
        satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week));
    double azimuth = 0.0;
    double elevation = 0.0;
    if (azimuth_elevation(position, site.ecef, &azimuth, &elevation) == 0) {
      stdout_printf("\n\nSat AzEl failed for PRN %2d", record.prn);
      stdout_write("\n\nPress any key to continue...");
      return false;
    }
    const double azimuth_degrees = radians_to_degrees(azimuth);
    const double elevation_degrees = radians_to_degrees(elevation);
    if (elevation_degrees > kHorizonDegrees) {
      ++listed;
      write_row(record.prn, azimuth_degrees, elevation_degrees);
    }
  }
  stdout_printf("  %d SV's", listed);
  return true;
}

}  // namespace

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
    const int64_t reading = wait_for_new_second(previous);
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
