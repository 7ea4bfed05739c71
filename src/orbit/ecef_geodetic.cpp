// Geodetic latitude, longitude and height on WGS-84 to ECEF and back.
#include "orbit/ecef_geodetic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "orbit/constants.h"

namespace {

constexpr double kConvergedChange = 1e-12;  // relative change of latitude that ends it
constexpr double kGiveUpChange = 1e-10;     // relative change that fails it after...
constexpr int kPassesBeforeGiveUp = 100;    // ...this many passes
// Hard stop for a change that stays between the two tolerances for ever.
constexpr int kMaxPasses = 10000;

// The latitude of the poles, degrees, and the double nearest pi/2, rad, which
// lies just below pi/2: its cosine is 6.1e-17, above 0.
constexpr double kPoleDegrees = 90.0;
constexpr double kPoleRadians = std::numbers::pi / 2.0;

// The angle (rad) of a latitude (degrees). The stored 14-digit pi makes 90
// degrees 3.4e-15 rad more than pi/2, which would put a site at a pole just
// past it, on the far meridian, with east and north turned round; so a
// latitude within +-90 degrees keeps its angle within +-kPoleRadians, and a
// site at a pole stands a hair inside it, on its own meridian: its local frame
// is the limit from inside. Every latitude below 90 - 2e-13 degrees keeps the
// plain conversion; a latitude beyond 90 (the site reader's finding) too.
double latitude_radians(double latitude_degrees) {
  const double phi = degrees_to_radians(latitude_degrees);
  if (!(std::fabs(latitude_degrees) <= kPoleDegrees)) return phi;
  return std::clamp(phi, -kPoleRadians, kPoleRadians);
}

}  // namespace

// Geodetic (degrees, degrees, metres, WGS-84) to ECEF metres: N is the radius
// of curvature in the prime vertical, a / sqrt(1 - e^2 sin^2 lat).
EcefPosition geodetic_to_ecef(const GeodeticPosition& position) {
  const double e2 = kWgs84EccentricitySquared;
  const double lambda = degrees_to_radians(position.longitude);
  const double phi = latitude_radians(position.latitude);
  const double h = position.altitude;
  const double N = kWgs84SemiMajorAxis / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  EcefPosition ecef;
  ecef.x = (N + h) * std::cos(phi) * std::cos(lambda);
  ecef.y = (N + h) * std::cos(phi) * std::sin(lambda);
  ecef.z = (N * (1.0 - e2) + h) * std::sin(phi);
  return ecef;
}

// x, y, z (m, ECEF) to latitude and longitude (degrees) and height (m) above
// the WGS-84 ellipsoid, by fixed-point iteration on tan(lat) =
// (z + e^2 N sin(lat)) / p. Returns the passes used, or 0 when it gave up
// (outputs then hold the last estimate). Points where the iteration divides
// by zero (polar axis, equatorial plane) or any non-finite coordinate give 0
// at once, with closed-form (or NaN) outputs.
GeodeticConversion ecef_to_geodetic(double x, double y, double z) {
  const double f = kWgs84Flattening;
  const double e2 = kWgs84EccentricitySquared;
  const double a = kWgs84SemiMajorAxis;

  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return GeodeticConversion{0, nan, nan, nan};
  }
  const double p = std::sqrt(x * x + y * y);
  const double lambda = std::atan2(y, x);
  if (z == 0.0) return GeodeticConversion{0, 0.0, radians_to_degrees(lambda), p - a};
  if (p == 0.0) {
    const double b = a * (1.0 - f);
    return GeodeticConversion{0, z > 0.0 ? 90.0 : -90.0, 0.0, std::fabs(z) - b};
  }

  double phi = std::atan(z / ((1.0 - e2) * p));
  double phi_new = phi;
  double N = a;
  int result = 0;
  for (int k = 1; k <= kMaxPasses; ++k) {
    const double sin_phi = std::sin(phi);
    N = a / std::sqrt(1.0 - e2 * sin_phi * sin_phi);
    phi_new = std::atan((z / p) * (1.0 + e2 * N * sin_phi / z));
    const double r = std::fabs(1.0 - phi / phi_new);
    if (r < kConvergedChange) {
      result = k;
      break;
    }
    // A change that is not a number fails here too.
    if (k > kPassesBeforeGiveUp && !(r <= kGiveUpChange)) break;
    phi = phi_new;
  }

  return GeodeticConversion{result, radians_to_degrees(phi_new), radians_to_degrees(lambda),
                            p / std::cos(phi_new) - N};
}
