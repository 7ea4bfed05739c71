// The almanac the orbit and sky benchmarks compute with: a full constellation
// as a real almanac gives it, PRN 1 of week 2379 put into six planes 60
// degrees apart at about 55 degrees inclination, semi-major axis about
// 26 560 km, small eccentricities, satellites spread along each plane.
#pragma once

#include "fixtures/almanac_prn01_w2379.h"
#include "orbit/types.h"

inline constexpr int kBenchSatellites = 32;

// The record in `slot` (0 to kBenchSatellites - 1), PRN slot + 1.
inline AlmanacRecord bench_constellation_record(int slot) {
  const int plane = slot % 6;
  const int in_plane = slot / 6;
  AlmanacRecord record = fixtures::prn01_week2379();
  record.prn = static_cast<int16_t>(slot + 1);
  record.eccentricity = 0.002 + 0.0005 * slot;
  record.sqrt_a = 5153.6 + 0.01 * slot;
  record.inclination = 0.9599 + 0.001 * (plane - 3);
  record.right_ascension_rate = -8.0e-09;
  record.right_ascension = -3.0 + 1.0472 * plane;
  record.arg_of_perigee = -2.5 + 0.16 * slot;
  record.mean_anomaly = -3.0 + 1.1 * in_plane + 0.3 * plane;
  record.af0 = 1e-4;
  record.af1 = 0.0;
  return record;
}
