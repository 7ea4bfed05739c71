// The made-up constellation of the example and benchmark sets: shaped like
// the real GPS one (six orbital planes 60 degrees apart, four to six
// satellites each), its almanac elements quantised to the almanac's own
// resolution (IS-GPS-200 Table 20-VI) and rounded to the YUMA file's digits,
// with the mean J2 orbit behind each entry and a slow per-satellite drift.
//
// Nothing depends on the clock or on chance: the variation comes from a
// fixed-seed generator, so every run gives the same satellites.
#pragma once
#include <cstdint>
#include <numbers>
#include <vector>

#include "orbit/types.h"

namespace make_examples {

constexpr double kGm = 3.986005e14;                 // m^3/s^2, earth's GM, IS-GPS-200
constexpr double kEarthRotation = 7.2921151467e-5;  // rad/s, IS-GPS-200
constexpr double kJ2 = 1.08263e-3;                  // second zonal harmonic, WGS-84 (rounded)
constexpr double kEarthRadius = 6378137.0;          // m, WGS-84 semi-major axis
constexpr double kPiExact = std::numbers::pi;       // the precise orbits use the exact pi
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMetresPerKm = 1000.0;

constexpr int16_t kAlmanacWeek = 2450;    // full GPS week, Sunday 2026-12-20 to Saturday 12-26
constexpr double kAlmanacToa = 405504.0;  // s of week, a multiple of 4096: Thu 2026-12-24 16:38:24

// Slow drift of the precise orbit away from the almanac's Kepler orbit, per
// satellite: what solar radiation pressure and the moon and sun add, and
// what the almanac fit leaves over.
struct Drift {
  double along_m;              // along-track offset at toa, m
  double along_m_day;          // its growth, m/day
  double along_m_day2;         // its curvature, m/day^2
  double radial_m;             // radial offset at toa, m
  double radial_m_day;         // m/day
  double inclination_rad_day;  // rad/day
};

// Secular J2 rates, rad/s: node regression, perigee advance, and the mean
// anomaly's rate with the J2 mean-motion correction.
struct J2Rates {
  double node;
  double perigee;
  double anomaly;
};

// One satellite: the almanac entry exactly as written to the file, the
// mean orbit that its precise positions follow, and the drift.
struct Satellite {
  AlmanacRecord almanac;
  double mean_axis;  // m, mean semi-major axis of the J2 orbit
  J2Rates rates;
  Drift drift;
};

// The constellation in PRN order, as almanacs and SP3 files list it; with or
// without the satellite that only the benchmark has (31 or 32 satellites).
std::vector<Satellite> make_constellation(bool with_bench_only_satellite);

}  // namespace make_examples
