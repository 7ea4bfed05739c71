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
  const auto week = static_cast<int16_t>(table.gps.week);
  // Key 1's age line: the last record's age at this time.
  if (almanac_table.count > 0) {
    satellite_position(almanac_table.records[almanac_table.count - 1], table.gps.seconds_of_week,
                       week);
  }
  table.almanac_age_days = almanac_age_days;
  table.computed = true;
  for (int slot = 0; slot < almanac_table.count; ++slot) {
    const AlmanacRecord& record = almanac_table.records[slot];
    const EcefPosition position = satellite_position(record, table.gps.seconds_of_week, week);
    double azimuth = 0.0;
    double elevation = 0.0;
    if (azimuth_elevation(position, site.ecef, &azimuth, &elevation) == 0) {
      table.computed = false;
      table.failed_prn = record.prn;
      break;
    }
    const double azimuth_degrees = radians_to_degrees(azimuth);
    const double elevation_degrees = radians_to_degrees(elevation);
    if (!(elevation_degrees > kHorizonDegrees)) continue;
    const double up_km = relative_enu.up / kMetresPerKilometre;
    table.rows.push_back(SkyTableRow{record.prn, azimuth_degrees, elevation_degrees,
                                     relative_enu.east / kMetresPerKilometre,
                                     relative_enu.north / kMetresPerKilometre, up_km,
                                     up_km / std::sin(degrees_to_radians(elevation_degrees))});
  }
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
  for (const SkyTableRow& row : table.rows) {
    text += format_text("\n%2d    %6.2f  %6.2f  ", row.prn, row.azimuth_degrees,
                  row.elevation_degrees);
    text += format_text("%6.0f  %6.0f  %6.0f", row.east_km, row.north_km, row.up_km);
    text += format_text("   %6.0f", row.range_km);
  }
  text += format_text("  %d SV's\n", static_cast<int>(table.rows.size()));
  return text;
}

std::string sky_table_csv(const SkyTable& table) {
  std::string text = "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km\n";
  for (const SkyTableRow& row : table.rows) {
    text += format_text("%d,%.4f,%.4f,%.3f,%.3f,%.3f,%.3f\n", row.prn, row.azimuth_degrees,
                  row.elevation_degrees, row.east_km, row.north_km, row.up_km, row.range_km);
  }
  return text;
}
