// `gpsalm sky`: one refresh of key 1's table, computed with the same steps
// and written with the same formats, and its rows as CSV.
#include "shell/sky_table.h"

#include <cmath>
#include <cstdio>

#include "input/almanac.h"
#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/format_text.h"

namespace {

// As key 1: satellites strictly above this elevation are listed, degrees; an
// almanac further than this from now, either way, needs updating, days.
constexpr double kHorizonDegrees = 0.0;
constexpr double kAlmanacWarningDays = 7.0;

}  // namespace

SkyTable compute_sky_table(int64_t clock) {
  SkyTable table{};
  table.clock = clock;
  table.gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  table.almanac_age_days = almanac_age_at(table.gps);
  table.computed = compute_sky_view(table.gps, kHorizonDegrees, &table.view);
  return table;
}

std::string sky_table_text(const SkyTable& table) {
  std::string text;
  text += format_text("     GPS SV's above LON: %f LAT: %f", site.position.longitude,
                site.position.latitude);
  text += format_text("\n\nPC Local Time = %s", calendar_text(table.clock).text);
  text += format_text("GPS Week %ld           Secs %6.0f\n", static_cast<long>(table.gps.week),
                table.gps.seconds_of_week);
  const double age = table.almanac_age_days;
  text += format_text("Almanac Epoch %6.2f days ", std::fabs(age));
  text += age < 0.0 ? "in future" : "old";
  if (std::fabs(age) > kAlmanacWarningDays) text += "    --> Almanac needs UPDATING <--";
  text += "\n\nPRN     Az      El          Rel XYZ (Km)      Range (Km)";
  for (int i = 0; i < table.view.above_horizon; ++i) {
    const SkySatellite& row = table.view.satellites[i];
    text += format_text("\n%2d    %6.2f  %6.2f  ", row.prn, row.azimuth_degrees,
                  row.elevation_degrees);
    text += format_text("%6.0f  %6.0f  %6.0f", row.enu.east / kMetresPerKilometre,
                        row.enu.north / kMetresPerKilometre, row.enu.up / kMetresPerKilometre);
    text += format_text("   %6.0f", row.range_km);
  }
  text += format_text("  %d SV's\n", table.view.above_horizon);
  return text;
}

std::string sky_table_csv(const SkyTable& table) {
  std::string text = "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km\n";
  for (int i = 0; i < table.view.above_horizon; ++i) {
    const SkySatellite& row = table.view.satellites[i];
    text += format_text("%d,%.4f,%.4f,%.3f,%.3f,%.3f,%.3f\n", row.prn, row.azimuth_degrees,
                        row.elevation_degrees, row.enu.east / kMetresPerKilometre,
                        row.enu.north / kMetresPerKilometre, row.enu.up / kMetresPerKilometre,
                        row.range_km);
  }
  return text;
}
