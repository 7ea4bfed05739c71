// The sky at one instant, as the live screens and the plan see it: the almanac
// satellites above the horizon with their azimuth and elevation, and the DOP
// of those above an elevation mask.
#pragma once
#include <cstdint>

#include "input/almanac.h"
#include "orbit/dop.h"
#include "orbit/types.h"

// Mask the sky plot starts with and the plan's prompt offers. Degrees.
inline constexpr int kDefaultMaskDegrees = 10;
// Range of the mask on both screens. Degrees.
inline constexpr int kMinimumMaskDegrees = 0;
inline constexpr int kMaximumMaskDegrees = 60;

struct SkySatellite {
  int16_t prn;
  double azimuth_degrees;    // clockwise from north, [0, 360)
  double elevation_degrees;  // above the site's horizontal plane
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
};

// The sky at `gps` over the site, for every almanac record whatever its
// health, from satellite_position and azimuth_elevation as key 1 computes
// them (angles converted to degrees the same way). Satellites count above the
// mask when their elevation is strictly above `mask_degrees`, as key 1 counts
// them above 0. Returns false, with failed_prn set, when azimuth_elevation
// fails; the view then holds the satellites before that record.
bool compute_sky_view(const GpsTime& gps, double mask_degrees, SkyView* view);
