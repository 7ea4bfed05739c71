// The sky at one instant: positions, angles, counts and DOP for one GPS time.
#include "screens/sky_view.h"

#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/satellite_position.h"

namespace {

// Satellites strictly above this elevation are above the horizon. Degrees.
constexpr double kHorizonDegrees = 0.0;

}  // namespace

bool compute_sky_view(const GpsTime& gps, double mask_degrees, SkyView* view) {
  view->above_horizon = 0;
  view->above_mask = 0;
  view->failed_prn = 0;
  EnuVector lines_of_sight[kMaxAlmanacRecords];
  bool computed = true;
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
      view->satellites[view->above_horizon++] =
          SkySatellite{record.prn, radians_to_degrees(azimuth), elevation_degrees};
    }
    if (elevation_degrees > mask_degrees) {
      lines_of_sight[view->above_mask] = unit_line_of_sight(relative_enu);
      view->mask_prns[view->above_mask++] = record.prn;
    }
  }
  view->dop = dilution_of_precision(lines_of_sight, view->above_mask);
  return computed;
}
