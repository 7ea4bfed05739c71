// The sky at one instant, as the live screens, the plan and `gpsalm sky` see
// it: the almanac satellites above the horizon with their azimuth, elevation,
// east/north/up offset and range, and the DOP of those above an elevation mask.
#pragma once
#include <cstdint>

#include "input/almanac.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/dop.h"
#include "orbit/types.h"
#include "platform/clock.h"

// Satellites strictly above this elevation are above the horizon. Degrees.
inline constexpr double kHorizonDegrees = 0.0;
// Mask the sky plot starts with and the plan's prompt offers. Degrees.
inline constexpr int kDefaultMaskDegrees = 10;
// Range of the mask on both screens. Degrees.
inline constexpr int kMinimumMaskDegrees = 0;
inline constexpr int kMaximumMaskDegrees = 60;

// calendar_seconds of a PC-clock reading, the count every screen turns into
// GPS time; and of the clock read now.
int64_t clock_seconds(const ClockReading& reading);
int64_t read_clock_seconds();

struct SkySatellite {
  int16_t prn;
  double azimuth_degrees;    // clockwise from north, [0, 360)
  double elevation_degrees;  // above the site's horizontal plane
  EnuVector enu{};           // from the site to the satellite, metres (relative_enu)
  double range_km = 0.0;     // slant range, from the up offset and the elevation, as key 1 shows it
};

struct SkyView {
  // Above the horizon (elevation above 0 degrees), in table order: the
  // satellites key 1 lists.
  SkySatellite satellites[kMaxAlmanacRecords];
  int above_horizon;
  // Above the mask (elevation above the mask), in table order.
  int16_t mask_prns[kMaxAlmanacRecords];
  int above_mask;
  DopFigures dop;  // of the satellites above the mask
  // When azimuth_elevation failed (a site on the polar axis): the PRN of the
  // record it failed for; 0 otherwise.
  int16_t failed_prn;
  bool computed;  // false when azimuth_elevation failed
};

// The sky at `gps` over the site at `site_ecef`, for every record of `table`
// whatever its health: satellite_position, then azimuth_elevation, the angles
// in degrees; a satellite is above the horizon when its elevation is
// strictly above 0, above the mask when strictly above `mask_degrees` (0 to
// 60). When azimuth_elevation fails, `computed` is false, failed_prn is set
// and the view holds the satellites before that record.
SkyView compute_sky_view(const AlmanacTable& table, const EcefPosition& site_ecef,
                         const GpsTime& gps, double mask_degrees);

// The almanac's age in days at `gps`, as key 1's age line shows it: that of
// the table's last record; 0 for an empty table.
double almanac_age_at(const AlmanacTable& table, const GpsTime& gps);

// "Sat AzEl failed for PRN nn", the text key 1 shows when compute_sky_view fails.
struct SkyFailureText {
  char text[48];
};
SkyFailureText sky_failure_text(int16_t prn);
