// The made-up constellation: slots, elements drawn from a fixed-seed
// generator, the mean J2 orbit behind each almanac entry, and the drift.
#include "constellation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "yuma_text.h"

namespace make_examples {
namespace {

constexpr uint64_t kSeed = 0x6770'7361'6c6d'2026;  // fixed; any change rewrites the examples

// Almanac resolutions (least significant bits), IS-GPS-200 Table 20-VI.
constexpr double kEccentricityLsb = 0x1p-21;
constexpr double kInclinationLsb = 0x1p-19;     // semicircles, offset from 0.30 semicircles
constexpr double kInclinationReference = 0.30;  // semicircles
constexpr double kNodeRateLsb = 0x1p-38;        // semicircles/s
constexpr double kSqrtALsb = 0x1p-11;           // m^(1/2)
constexpr double kAngleLsb = 0x1p-23;           // semicircles: right ascension, perigee, anomaly
constexpr double kAf0Lsb = 0x1p-20;             // s
constexpr double kAf1Lsb = 0x1p-38;             // s/s

// One satellite of the made-up constellation: its orbital plane A to F, its
// PRN and its health word.
struct Slot {
  char plane;
  int16_t prn;
  int16_t health;
};

// 32 satellites, slot order within each plane. PRN 21 stays out of the
// example almanac (31 satellites, like most real almanacs); the benchmark
// uses all 32. PRN 10 is marked unhealthy, as some real satellite usually is.
// clang-format off
constexpr Slot kSlots[] = {
    {'A', 31, 0}, {'A', 24, 0}, {'A', 2, 0},  {'A', 7, 0},  {'A', 20, 0}, {'A', 9, 0},
    {'B', 16, 0}, {'B', 25, 0}, {'B', 28, 0}, {'B', 12, 0}, {'B', 26, 0},
    {'C', 29, 0}, {'C', 27, 0}, {'C', 8, 0},  {'C', 17, 0}, {'C', 19, 0},
    {'D', 6, 0},  {'D', 4, 0},  {'D', 18, 0}, {'D', 11, 0}, {'D', 21, 0},
    {'E', 3, 0},  {'E', 10, 63}, {'E', 5, 0}, {'E', 1, 0},  {'E', 14, 0}, {'E', 22, 0},
    {'F', 32, 0}, {'F', 13, 0}, {'F', 15, 0}, {'F', 23, 0}, {'F', 30, 0},
};
// clang-format on
constexpr int16_t kBenchOnlyPrn = 21;

constexpr double kPlaneARightAscension = 0.35;  // rad at the almanac week, plane A
constexpr double kPlanePhaseStep = 0.55;        // rad of argument of latitude between planes

// splitmix64: a small, fully specified generator, identical on every platform.
struct Random {
  uint64_t state;
};

uint64_t next_bits(Random* random) {
  uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [low, high).
double uniform(Random* random, double low, double high) {
  const double unit = static_cast<double>(next_bits(random) >> 11) * 0x1p-53;
  return low + (high - low) * unit;
}

// value rounded to a whole multiple of lsb.
double quantise(double value, double lsb) { return std::round(value / lsb) * lsb; }

// An angle in rad rounded to a multiple of lsb semicircles.
double quantise_semicircles(double radians, double lsb) {
  return quantise(radians / kPiExact, lsb) * kPiExact;
}

// An angle brought into (-pi, pi].
double wrap_angle(double radians) {
  double wrapped = std::remainder(radians, 2.0 * kPiExact);
  if (wrapped <= -kPiExact) wrapped += 2.0 * kPiExact;
  return wrapped;
}

// Secular J2 rates of an orbit of mean semi-major axis a (m), eccentricity e
// and inclination i (rad), by first-order theory (Brouwer 1959, Kozai 1959).
J2Rates j2_rates(double a, double e, double i) {
  const double n = std::sqrt(kGm / (a * a * a));
  const double p = a * (1.0 - e * e);
  const double k = 1.5 * kJ2 * (kEarthRadius / p) * (kEarthRadius / p) * n;
  const double c = std::cos(i);
  J2Rates rates;
  rates.node = -k * c;
  rates.perigee = 0.5 * k * (5.0 * c * c - 1.0);
  rates.anomaly = n + 0.5 * k * std::sqrt(1.0 - e * e) * (3.0 * c * c - 1.0);
  return rates;
}

// Mean semi-major axis (m) whose J2 orbit advances its argument of latitude
// at the rate of the almanac's Kepler orbit: a fitted almanac matches the
// mean along-track motion, not the mean radius. The precise orbit so runs
// about 530 m above the almanac's, which is what real almanac and precise
// orbit pairs show as well.
double mean_axis_for(const AlmanacRecord& almanac) {
  const double A = almanac.sqrt_a * almanac.sqrt_a;
  const double kepler_rate = std::sqrt(kGm / (A * A * A));
  double a = A;
  for (int pass = 0; pass < 8; ++pass) {
    const J2Rates rates = j2_rates(a, almanac.eccentricity, almanac.inclination);
    const double n = std::sqrt(kGm / (a * a * a));
    const double mean_motion = kepler_rate - rates.perigee - (rates.anomaly - n);
    a = std::cbrt(kGm / (mean_motion * mean_motion));
  }
  return a;
}

// Number of satellites in the plane of slot `index`, and the slot's place
// among them.
void place_in_plane(int index, int* slots_in_plane, int* slot_in_plane) {
  *slots_in_plane = 0;
  *slot_in_plane = 0;
  for (int k = 0; k < static_cast<int>(std::size(kSlots)); ++k) {
    if (kSlots[k].plane != kSlots[index].plane) continue;
    if (k < index) ++*slot_in_plane;
    ++*slots_in_plane;
  }
}

// The elements of slot `index` (kSlots) as the YUMA file will give them:
// drawn from a generator seeded by the PRN, so that a satellite is the same
// in every set it belongs to, quantised to the almanac's resolution and
// rounded to the file's digits. The rate of right ascension is left for
// make_satellite, which needs the mean orbit first.
AlmanacRecord draw_elements(int index, Random* random) {
  const Slot& slot = kSlots[index];
  const int plane = slot.plane - 'A';
  int slots_in_plane = 0;
  int slot_in_plane = 0;
  place_in_plane(index, &slots_in_plane, &slot_in_plane);

  AlmanacRecord r{};
  r.prn = slot.prn;
  r.health = slot.health;
  r.week = kAlmanacWeek;
  r.toa = kAlmanacToa;
  r.eccentricity =
      as_printed(yuma_exponent(quantise(uniform(random, 0.001, 0.02), kEccentricityLsb)));
  const double inclination_offset =
      quantise(uniform(random, 0.94, 0.98) / kPiExact - kInclinationReference, kInclinationLsb);
  r.inclination =
      as_printed(inclination_text((kInclinationReference + inclination_offset) * kPiExact));
  r.sqrt_a = as_printed(sqrt_a_text(quantise(uniform(random, 5153.45, 5153.75), kSqrtALsb)));
  const double plane_node = kPlaneARightAscension + plane * (kPiExact / 3.0);
  r.right_ascension = as_printed(yuma_exponent(
      quantise_semicircles(wrap_angle(plane_node + uniform(random, -0.015, 0.015)), kAngleLsb)));
  r.arg_of_perigee = as_printed(
      perigee_text(quantise_semicircles(uniform(random, -kPiExact, kPiExact), kAngleLsb)));
  // Slots spread evenly round the plane, a little irregular, planes phased.
  const double latitude_argument = plane * kPlanePhaseStep +
                                   slot_in_plane * (2.0 * kPiExact / slots_in_plane) +
                                   uniform(random, -0.2, 0.2);
  r.mean_anomaly = as_printed(yuma_exponent(
      quantise_semicircles(wrap_angle(latitude_argument - r.arg_of_perigee), kAngleLsb)));
  r.af0 = as_printed(yuma_exponent(quantise(uniform(random, -7.0e-4, 7.0e-4), kAf0Lsb)));
  r.af1 = as_printed(yuma_exponent(quantise(uniform(random, -1.2e-11, 1.2e-11), kAf1Lsb)));
  return r;
}

// The satellite of slot `index`: its almanac entry, the J2 orbit behind it
// and its drift. The almanac's rate of right ascension is the orbit's J2
// node regression plus a small error, as a fitted almanac's would be.
Satellite make_satellite(int index) {
  Random random{kSeed ^ (static_cast<uint64_t>(kSlots[index].prn) * 0x100000001B3ull)};
  Satellite s{};
  s.almanac = draw_elements(index, &random);
  s.mean_axis = mean_axis_for(s.almanac);
  s.rates = j2_rates(s.mean_axis, s.almanac.eccentricity, s.almanac.inclination);
  const double node_rate_error = uniform(&random, -2.0e-11, 2.0e-11);  // rad/s
  s.almanac.right_ascension_rate =
      as_printed(yuma_exponent(quantise_semicircles(s.rates.node + node_rate_error, kNodeRateLsb)));
  s.drift.along_m = uniform(&random, -400.0, 400.0);
  s.drift.along_m_day = uniform(&random, -1800.0, 1800.0);
  s.drift.along_m_day2 = uniform(&random, -300.0, 300.0);
  s.drift.radial_m = uniform(&random, -150.0, 150.0);
  s.drift.radial_m_day = uniform(&random, -100.0, 100.0);
  s.drift.inclination_rad_day = uniform(&random, -1.0e-5, 1.0e-5);
  return s;
}

}  // namespace

std::vector<Satellite> make_constellation(bool with_bench_only_satellite) {
  std::vector<Satellite> satellites;
  for (int index = 0; index < static_cast<int>(std::size(kSlots)); ++index) {
    if (kSlots[index].prn == kBenchOnlyPrn && !with_bench_only_satellite) continue;
    satellites.push_back(make_satellite(index));
  }
  std::sort(satellites.begin(), satellites.end(),
            [](const Satellite& a, const Satellite& b) { return a.almanac.prn < b.almanac.prn; });
  return satellites;
}

}  // namespace make_examples
