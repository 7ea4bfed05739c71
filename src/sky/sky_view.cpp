// The sky at one instant: positions, angles, offsets, counts and DOP for one
// GPS time.
#include "sky/sky_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"

int64_t clock_seconds(const ClockReading& reading) {
  return calendar_seconds(reading.year, reading.month, reading.day, reading.hour, reading.minute,
                          reading.second);
}

int64_t read_clock_seconds() { return clock_seconds(read_clock()); }

bool above_sky_mask(const SkyMask& mask, double azimuth_deg, double elevation_deg) {
  return above_mask_at(mask.elevation_deg, mask.horizon, azimuth_deg, elevation_deg);
}

bool health_allowed(const SkyMask& mask, int16_t health) {
  return mask.include_unhealthy || almanac_healthy(health);
}

SkyMask sky_mask_of(const SkyChoices& choices, double elevation_deg) {
  return SkyMask{elevation_deg, choices.horizon, choices.include_unhealthy};
}

SkyView compute_sky_view(const AlmanacTable& table, const EcefPosition& site_ecef,
                         const GpsTime& gps, const SkyMask& mask) {
  SkyView view;
  // Both counts double as the next free index of their arrays, so they must start at zero before
  // the loop.
  view.above_horizon = 0;
  view.above_mask = 0;
  view.failed_prn = 0;
  view.computed = true;
  // Runs parallel to view.mask_prns: entry k of both belongs to the same used satellite, and
  // above_mask is the length of both.
  EnuVector lines_of_sight[kMaxAlmanacRecords];
  // The second bound keeps the fixed arrays from overrunning, since a record adds at most one
  // entry to each of them.
  for (int slot = 0; slot < table.count && slot < kMaxAlmanacRecords; ++slot) {
    const AlmanacRecord& record = table.records[slot];
    const SatellitePosition position =
        satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week));
    const AzimuthElevation angles = azimuth_elevation(position.ecef, site_ecef);
    // The break skips the failing record and those after it, yet the DOP below is still worked out
    // from the satellites before it, so a caller must check `computed` before using the figures.
    if (angles.status == 0) {
      view.failed_prn = record.prn;
      view.computed = false;
      break;
    }
    const EnuVector& enu = angles.relative_enu;
    const double azimuth_degrees = radians_to_degrees(angles.azimuth);
    const double elevation_degrees = radians_to_degrees(angles.elevation);
    const bool masked = !above_sky_mask(mask, azimuth_degrees, elevation_degrees);
    const bool used = !masked && health_allowed(mask, record.health);
    if (elevation_degrees > kHorizonDegrees) {
      // The up offset is the side opposite the elevation angle, so up 10000 km at 30 degrees gives
      // 10000 / 0.5 = 20000 km. The enclosing test keeps the elevation above 0, and with it the
      // sine off zero.
      const double range_km =
          (enu.up / kMetresPerKilometre) / std::sin(degrees_to_radians(elevation_degrees));
      view.satellites[view.above_horizon++] = SkySatellite{
          record.prn, azimuth_degrees, elevation_degrees, enu, range_km, record.health, masked,
          used};
    }
    // Stands outside the horizon test, so the count in use rests on the mask and health alone.
    // With a mask of 0 or more, a used satellite is also in the list above.
    if (used) {
      lines_of_sight[view.above_mask] = unit_line_of_sight(enu);
      view.mask_prns[view.above_mask++] = record.prn;
    }
  }
  view.dop = dilution_of_precision(lines_of_sight, view.above_mask);
  return view;
}

// The horizon stays without points and include_unhealthy stays false by SkyMask's own defaults, so
// changing those defaults changes this overload too.
SkyView compute_sky_view(const AlmanacTable& table, const EcefPosition& site_ecef,
                         const GpsTime& gps, double mask_degrees) {
  SkyMask mask;
  mask.elevation_deg = mask_degrees;
  return compute_sky_view(table, site_ecef, gps, mask);
}

// Masked satellites are included, since the list covers all that are above the horizon.
std::vector<int16_t> unhealthy_prns(const SkyView& view) {
  std::vector<int16_t> prns;
  for (int i = 0; i < view.above_horizon; ++i) {
    if (!almanac_healthy(view.satellites[i].health)) prns.push_back(view.satellites[i].prn);
  }
  return prns;
}

std::vector<int16_t> almanac_unhealthy_prns(const AlmanacTable& table) {
  std::vector<int16_t> prns;
  for (int i = 0; i < table.count; ++i) {
    if (!almanac_healthy(table.records[i].health)) prns.push_back(table.records[i].prn);
  }
  std::sort(prns.begin(), prns.end());
  return prns;
}

double almanac_age_at(const AlmanacTable& table, const GpsTime& gps) {
  // Without this an empty table would index record -1.
  if (table.count == 0) return 0.0;
  return almanac_age_days_at(table.records[table.count - 1], gps.seconds_of_week,
                             static_cast<int16_t>(gps.week));
}

bool almanac_needs_updating(double age_days) { return std::fabs(age_days) > kAlmanacUpdateDays; }

std::string almanac_age_line(double age_days) {
  char text[64];
  // The sign goes into the wording and not the number: -3.5 reads "3.50 days in future", and an
  // age of exactly 0 reads "old".
  std::snprintf(text, sizeof text, "Almanac Epoch %6.2f days %s", std::fabs(age_days),
                age_days < 0.0 ? "in future" : "old");
  std::string line = text;
  if (almanac_needs_updating(age_days)) line += "    --> Almanac needs UPDATING <--";
  return line;
}

SkyFailureText sky_failure_text(int16_t prn) {
  SkyFailureText failure{};
  std::snprintf(failure.text, sizeof failure.text, "Sat AzEl failed for PRN %2d", prn);
  return failure;
}
