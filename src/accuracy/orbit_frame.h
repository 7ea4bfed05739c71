// The satellite's orbit frame at an SP3 epoch, for the almanac's error as
// radial, along-track and cross-track components; and the full week of an
// almanac's 10-bit week near a given time.
#pragma once
#include <cstdint>

#include "orbit/constants.h"

// A vector in the earth-fixed frame, any unit.
struct Vector3 {
  double x;
  double y;
  double z;
};

// Unit vectors of the orbit frame: radial along the position r, cross-track
// along r x v (v the inertial velocity), along-track completing the
// right-handed frame (along = cross x radial). `valid` is false when r is
// zero or r and v are parallel.
struct OrbitFrame {
  bool valid;
  Vector3 radial;
  Vector3 along;
  Vector3 cross;
};

// The frame at earth-fixed position `r` (km) with earth-fixed velocity
// `earth_fixed_velocity` (km/s): the inertial velocity is that plus
// omega_E x r, omega_E = (0, 0, kEarthRotationRate). The earth-fixed
// velocity alone is not in the orbit plane.
OrbitFrame orbit_frame(const Vector3& r, const Vector3& earth_fixed_velocity);

// An error vector as its radial, along-track and cross-track components.
struct FrameComponents {
  double radial;
  double along;
  double cross;
};
FrameComponents frame_components(const OrbitFrame& frame, const Vector3& error);

// The full GPS week of an almanac's 10-bit week `file_week` (0 to 1023; any
// other value is taken modulo 1024) that puts its toa (`toa_seconds` into
// the week) nearest the time `gps_seconds` (seconds since the GPS epoch):
// the nearest of w, w + 1024, w + 2048, ... A time half-way between two
// candidates takes the earlier one.
int32_t nearest_full_week(int32_t file_week, double toa_seconds, int64_t gps_seconds);
