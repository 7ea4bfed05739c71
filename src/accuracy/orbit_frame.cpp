// The orbit frame from a position and an earth-fixed velocity, and the
// nearest full week of a 10-bit week.
#include "accuracy/orbit_frame.h"

#include <cmath>

#include "orbit/gps_time.h"

namespace {

Vector3 cross_product(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }

Vector3 scaled(const Vector3& a, double factor) {
  return Vector3{a.x * factor, a.y * factor, a.z * factor};
}

}  // namespace

OrbitFrame orbit_frame(const Vector3& r, const Vector3& earth_fixed_velocity) {
  OrbitFrame frame{false, {}, {}, {}};
  const double r_norm = norm(r);
  // omega_E x r, with omega_E along z.
  const Vector3 v{earth_fixed_velocity.x - kEarthRotationRate * r.y,
                  earth_fixed_velocity.y + kEarthRotationRate * r.x, earth_fixed_velocity.z};
  const Vector3 normal = cross_product(r, v);
  const double normal_norm = norm(normal);
  if (!(r_norm > 0.0) || !(normal_norm > 0.0) || !std::isfinite(r_norm) ||
      !std::isfinite(normal_norm)) {
    return frame;
  }
  frame.radial = scaled(r, 1.0 / r_norm);
  frame.cross = scaled(normal, 1.0 / normal_norm);
  frame.along = cross_product(frame.cross, frame.radial);
  frame.valid = true;
  return frame;
}

FrameComponents frame_components(const OrbitFrame& frame, const Vector3& error) {
  return FrameComponents{dot(error, frame.radial), dot(error, frame.along),
                         dot(error, frame.cross)};
}

int32_t nearest_full_week(int32_t file_week, double toa_seconds, int64_t gps_seconds) {
  const int32_t week = ((file_week % kWeeksPerRollover) + kWeeksPerRollover) % kWeeksPerRollover;
  const double rollover_seconds = static_cast<double>(kWeeksPerRollover) * kSecondsPerWeek;
  const double first_toa = static_cast<double>(week) * kSecondsPerWeek + toa_seconds;
  const double rollovers = (static_cast<double>(gps_seconds) - first_toa) / rollover_seconds;
  // The nearest whole number of rollovers; exactly half-way rounds down.
  double k = std::ceil(rollovers - 0.5);
  if (!(k > 0.0)) k = 0.0;  // no week before the GPS epoch; not a number too
  if (k > 30.0) k = 30.0;   // keeps the week within a 16-bit full week
  return week + static_cast<int32_t>(k) * kWeeksPerRollover;
}
