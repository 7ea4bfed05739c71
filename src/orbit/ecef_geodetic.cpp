// ECEF to geodetic latitude, longitude and height on WGS-84.
#include "orbit/ecef_geodetic.h"

#include <cmath>
#include <limits>

#include "orbit/constants.h"

namespace {

constexpr double kSemiMajorAxis = 6378137.0;  // a, m, WGS-84
// f, WGS-84: the double nearest 1/298.257223563.
constexpr double kFlattening = 0.003352810664747481;
constexpr double kConvergedChange = 1e-12;  // relative change of latitude that ends it
constexpr double kGiveUpChange = 1e-10;     // relative change that fails it after...
constexpr int kPassesBeforeGiveUp = 100;    // ...this many passes
// Hard stop for a change that stays between the two tolerances for ever.
constexpr int kMaxPasses = 10000;

}  // namespace

// x, y, z (m, ECEF) to latitude and longitude (degrees) and height (m) above
// the WGS-84 ellipsoid, by fixed-point iteration on tan(lat) =
// (z + e^2 N sin(lat)) / p. Returns the passes used, or 0 when it gave up
// (outputs then hold the last estimate). Points where the iteration divides
// by zero (polar axis, equatorial plane) or any non-finite coordinate give 0
// at once, with closed-form (or NaN) outputs.
int ecef_to_geodetic(double x, double y, double z, double* latitude, double* longitude,
                     double* height) {
  const double f = kFlattening;
  const double e2 = 2.0 * f - f * f;
  const double a = kSemiMajorAxis;

  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *latitude = nan;
    *longitude = nan;
    *height = nan;
    return 0;
  }
  const double p = std::sqrt(x * x + y * y);
  const double lambda = std::atan2(y, x);
  if (z == 0.0) {
    *latitude = 0.0;
    *longitude = radians_to_degrees(lambda);
    *height = p - a;
    return 0;
  }
  if (p == 0.0) {
    const double b = a * (1.0 - f);
    *latitude = z > 0.0 ? 90.0 : -90.0;
    *longitude = 0.0;
    *height = std::fabs(z) - b;
    return 0;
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

  *height = p / std::cos(phi_new) - N;
  *latitude = radians_to_degrees(phi_new);
  *longitude = radians_to_degrees(lambda);
  return result;
}
