// The sky at one instant: positions, angles, offsets, counts and DOP for one
// GPS time.
#include "screens/sky_view.h"

#include <cmath>
#include <cstdio>

#include "input/site.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/console.h"

namespace {

// Satellites strictly above this elevation are above the horizon. Degrees.
constexpr double kHorizonDegrees = 0.0;

}  // namespace

// Taking the reading as an argument lets a fixed time and the live clock go through the same
// conversion.
int64_t clock_seconds(const ClockReading& reading) {
  return calendar_seconds(reading.year, reading.month, reading.day, reading.hour, reading.minute,
                          reading.second);
}

int64_t read_clock_seconds() { return clock_seconds(read_clock()); }

// Makes one pass over the almanac, filling two lists with their own counters: the satellites above
// the horizon, and the PRNs and unit vectors above the mask. Both keep table order.
bool compute_sky_view(const GpsTime& gps, double mask_degrees, SkyView* view) {
  view->above_horizon = 0;
  view->above_mask = 0;
  view->failed_prn = 0;
  EnuVector lines_of_sight[kMaxAlmanacRecords];
  bool computed = true;
  // The second bound keeps every index within the arrays, which hold kMaxAlmanacRecords entries.
  for (int slot = 0; slot < almanac_table.count && slot < kMaxAlmanacRecords; ++slot) {
    const AlmanacRecord& record = almanac_table.records[slot];
    const EcefPosition position =
        satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week));
    double azimuth = 0.0;
    double elevation = 0.0;
    if (azimuth_elevation(position, site.ecef, &azimuth, &elevation) == 0) {
      view->failed_prn = record.prn;
      computed = false;
      break;
    }
    const double elevation_degrees = radians_to_degrees(elevation);
    if (elevation_degrees > kHorizonDegrees) {
      // Slant range is the up offset divided by the sine of the elevation: 10000 km up at 30
      // degrees gives 20000 km. The test above keeps the sine from being zero. relative_enu is
      // shared state holding this record's offset, so it must be read before the next pass.
      const double range_km = (relative_enu.up / kMetresPerKilometre) /
                              std::sin(degrees_to_radians(elevation_degrees));
      view->satellites[view->above_horizon++] = SkySatellite{
          record.prn, radians_to_degrees(azimuth), elevation_degrees, relative_enu, range_km};
    }
    if (elevation_degrees > mask_degrees) {
      lines_of_sight[view->above_mask] = unit_line_of_sight(relative_enu);
      view->mask_prns[view->above_mask++] = record.prn;
    }
  }
  // This also runs after a failure, on the satellites gathered before the failing record.
  view->dop = dilution_of_precision(lines_of_sight, view->above_mask);
  return computed;
}

double almanac_age_at(const GpsTime& gps) {
  if (almanac_table.count > 0) {
    // The returned position is dropped: the call is made for its effect on almanac_age_days, read
    // below.
    satellite_position(almanac_table.records[almanac_table.count - 1], gps.seconds_of_week,
                       static_cast<int16_t>(gps.week));
  }
  return almanac_age_days;
}

SkyFailureText sky_failure_text(int16_t prn) {
  SkyFailureText failure{};
  std::snprintf(failure.text, sizeof failure.text, "Sat AzEl failed for PRN %2d", prn);
  return failure;
}

void write_sky_failure(int16_t prn) {
  stdout_printf("\n\n%s", sky_failure_text(prn).text);
  stdout_write("\n\nPress any key to continue...");
}
