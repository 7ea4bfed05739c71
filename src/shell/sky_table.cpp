// `gpsalm sky`: one refresh of key 1's table, computed and written by key 1's
// own code, and its rows as CSV.
#include "shell/sky_table.h"

#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "platform/format_text.h"
#include "screens/realtime_display.h"

SkyTable compute_sky_table(const Session& session, int64_t clock, const SkyMask& mask) {
  const SiteConfig& site = session.site;
  SkyTable table{};
  table.site = &site;
  table.clock = clock;
  table.gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  table.almanac_age_days = almanac_age_at(session.almanac, table.gps);
  // As key 1: the satellites above the horizon, each masked by `mask` or not.
  table.view = compute_sky_view(session.almanac, site.ecef, table.gps, mask);
  return table;
}

std::string sky_table_text(const SkyTable& table) {
  std::string text =
      realtime_header_text(*table.site, table.clock, table.gps, table.almanac_age_days, false);
  for (int i = 0; i < table.view.above_horizon; ++i) {
    text += realtime_row_text(table.view.satellites[i]);
  }
  text += realtime_count_text(table.view.above_horizon);
  const std::string unhealthy = realtime_unhealthy_text(table.view);
  if (!unhealthy.empty()) text += "\n" + unhealthy;
  return text + "\n";
}

std::string sky_table_csv(const SkyTable& table) {
  std::string text =
      "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked\n";
  for (int i = 0; i < table.view.above_horizon; ++i) {
    const SkySatellite& row = table.view.satellites[i];
    text += format_text("%d,%.4f,%.4f,%.3f,%.3f,%.3f,%.3f,%d,%d\n", row.prn, row.azimuth_degrees,
                        row.elevation_degrees, row.enu.east / kMetresPerKilometre,
                        row.enu.north / kMetresPerKilometre, row.enu.up / kMetresPerKilometre,
                        row.range_km, row.health, row.masked ? 1 : 0);
  }
  return text;
}
