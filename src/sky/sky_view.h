// The sky at one instant, as the live screens, the plan and `gpsalm sky` see
// it: the almanac satellites above the horizon with their azimuth, elevation,
// east/north/up offset, range and health, and the DOP of those a receiver
// uses: above the elevation mask and the site's horizon, healthy unless
// unhealthy ones are included (SkyMask, one rule for every screen and
// command).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/dop.h"
#include "orbit/types.h"
#include "platform/clock.h"
#include "sky/horizon.h"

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

// What counts as a satellite in use: above the elevation mask and the
// site's horizon at its azimuth (mask_at of horizon.h: the larger of the two),
// and healthy in the almanac unless unhealthy satellites are included. Keys 2
// and 3, `gpsalm plan`, `gpsalm passes` and `gpsalm sky --csv` all decide with it.
struct SkyMask {
  double elevation_deg = 0.0;      // the elevation mask, degrees
  Horizon horizon;                 // no points: none, the elevation mask alone
  bool include_unhealthy = false;  // use satellites whose almanac health is not 0
};

// An almanac health word of 0 is a healthy satellite; any other is not.
inline bool almanac_healthy(int16_t health) { return health == 0; }

// Above the mask and the horizon at `azimuth_deg`: the elevation strictly
// above mask_at(mask.elevation_deg, mask.horizon, azimuth_deg). Degrees.
bool above_sky_mask(const SkyMask& mask, double azimuth_deg, double elevation_deg);
// A satellite of almanac health `health` may be used under `mask`.
bool health_allowed(const SkyMask& mask, int16_t health);

// What the interactive program keeps for keys 2 and 3 alike from start-up
// on: the site's horizon (HORIZON.TXT) and key 2's `u` choice.
struct SkyChoices {
  Horizon horizon;
  std::string horizon_name;        // the file's name as given; empty without a horizon
  bool include_unhealthy = false;  // key 2's `u`
};
// The mask of `choices` with the elevation mask `elevation_deg`.
SkyMask sky_mask_of(const SkyChoices& choices, double elevation_deg);

struct SkySatellite {
  int16_t prn;
  double azimuth_degrees;    // clockwise from north, [0, 360)
  double elevation_degrees;  // above the site's horizontal plane
  EnuVector enu{};           // from the site to the satellite, metres (relative_enu)
  double range_km = 0.0;     // slant range, from the up offset and the elevation, as key 1 shows it
  int16_t health = 0;        // the almanac's health word
  bool masked = false;       // below the mask or the horizon at its azimuth
  bool used = false;         // neither masked nor left out for its health
};

struct SkyView {
  // Above the horizon (elevation above 0 degrees), in table order: the
  // satellites key 1 lists, whatever their health.
  SkySatellite satellites[kMaxAlmanacRecords];
  int above_horizon;
  // The satellites used (above the mask and horizon, health allowed), in
  // table order.
  int16_t mask_prns[kMaxAlmanacRecords];
  int above_mask;
  DopFigures dop;  // of the satellites used
  // When azimuth_elevation failed (a site on the polar axis): the PRN of the
  // record it failed for; 0 otherwise.
  int16_t failed_prn;
  bool computed;  // false when azimuth_elevation failed
};

// The sky at `gps` over the site at `site_ecef`, for every record of `table`:
// satellite_position, then azimuth_elevation, the angles in degrees; a
// satellite is above the horizon when its elevation is strictly above 0,
// masked when not above_sky_mask, used when not masked and its health is
// allowed. When azimuth_elevation fails, `computed` is false, failed_prn is
// set and the view holds the satellites before that record.
SkyView compute_sky_view(const AlmanacTable& table, const EcefPosition& site_ecef,
                         const GpsTime& gps, const SkyMask& mask);
// The same with an elevation mask alone (`mask_degrees`, 0 to 60), no
// horizon, unhealthy satellites not used.
SkyView compute_sky_view(const AlmanacTable& table, const EcefPosition& site_ecef,
                         const GpsTime& gps, double mask_degrees);

// The PRNs of the view's satellites whose almanac health is not 0, in table
// order.
std::vector<int16_t> unhealthy_prns(const SkyView& view);
// The PRNs of the table's records whose health is not 0, ascending.
std::vector<int16_t> almanac_unhealthy_prns(const AlmanacTable& table);

// The almanac's age in days at `gps`, as key 1's age line shows it: that of
// the table's last record; 0 for an empty table.
double almanac_age_at(const AlmanacTable& table, const GpsTime& gps);

// Key 1's age line for an age in days (no line feed): "Almanac Epoch   6.38
// days old" (or "in future"), with "    --> Almanac needs UPDATING <--" when
// the age is over kAlmanacUpdateDays either way.
std::string almanac_age_line(double age_days);
// True when `age_days` is over kAlmanacUpdateDays either way.
bool almanac_needs_updating(double age_days);

// "Sat AzEl failed for PRN nn", the text key 1 shows when compute_sky_view fails.
struct SkyFailureText {
  char text[48];
};
SkyFailureText sky_failure_text(int16_t prn);
