// Azimuth and elevation of a satellite seen from a site, both ECEF.
#include "orbit/azimuth_elevation.h"

#include <cmath>

#include "orbit/constants.h"

namespace {

// Elevation (rad) from the up component and the range (m): the arcsine of
// up / range written through the arctangent, with the two poles exact.
double elevation_from(double up, double range) {
  const double s = up / range;
  if (s == 1.0) return kHalfPi;
  if (s == -1.0) return -kHalfPi;
  return std::atan(s / std::sqrt(1.0 - s * s));
}

// Azimuth (rad, clockwise from north, in [0, 2 pi)) of a horizontal offset
// given as east and north components (m). Straight up or down gives 0.
double azimuth_from(double east, double north) {
  if (north == 0.0 && east > 0.0) return kHalfPi;
  if (north == 0.0 && east < 0.0) return kThreeHalfPi;
  if (north == 0.0 && east == 0.0) return 0.0;
  double azimuth = std::atan(east / north);
  if (north < 0.0) {
    azimuth += kPi;
  } else if (north > 0.0 && east < 0.0) {
    azimuth += kTwoPi;
  }
  // An east offset of -0.0 due north would otherwise show as "-0.00".
  return azimuth + 0.0;
}

}  // namespace

// Azimuth and elevation (rad) of `satellite` seen from `site` (ECEF, m) in the
// local frame whose up axis is the site's geocentric direction, with the
// east, north, up offset (m). Status 0, nothing else set, when the site lies
// on the polar axis, where east and north are undefined.
AzimuthElevation azimuth_elevation(const EcefPosition& satellite, const EcefPosition& site) {
  AzimuthElevation result{0, 0.0, 0.0, {0.0, 0.0, 0.0}};
  const double xs = site.x;
  const double ys = site.y;
  const double zs = site.z;
  const double p = std::sqrt(xs * xs + ys * ys);
  if (p == 0.0) return result;
  const double r = std::sqrt(xs * xs + ys * ys + zs * zs);

  const double dx = satellite.x - xs;
  const double dy = satellite.y - ys;
  const double dz = satellite.z - zs;
  const double east = -ys / p * dx + xs / p * dy + 0.0 * dz;
  const double north = -xs * zs / (p * r) * dx + -ys * zs / (p * r) * dy + p / r * dz;
  const double up = xs / r * dx + ys / r * dy + zs / r * dz;

  result.status = 1;
  const double range = std::sqrt(east * east + north * north + up * up);
  // The satellite at the site itself has no direction to report: 0 and 0.
  if (range == 0.0) return result;
  result.elevation = elevation_from(up, range);
  result.azimuth = azimuth_from(east, north);
  result.relative_enu = {east, north, up};
  return result;
}
