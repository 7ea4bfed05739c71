// make_examples: writes the example input set of gpsalm (SITE.TXT, ALMANAC.TXT
// and sp3.txt for one day of GPS week 2450, December 2026) and, on request, a
// seven-day SP3 file with its own 32-satellite almanac for benchmarks.
//
// The almanac is a made-up constellation shaped like the real GPS one: six
// orbital planes 60 degrees apart, four to six satellites each, elements
// quantised to the almanac's own resolution (IS-GPS-200 Table 20-VI). The
// precise orbits are the same elements propagated with the secular J2
// perturbations, the first-order J2 short-period terms and a slow
// per-satellite drift, so that the almanac predicts them with errors of the
// size real almanacs show (about a kilometre over a day).
//
// Nothing depends on the clock or on chance: the variation comes from a
// fixed-seed generator, so every run writes byte-identical files.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "orbit/types.h"

namespace {

// ---------------------------------------------------------------- constants

constexpr double kGm = 3.986005e14;               // m^3/s^2, earth's GM, IS-GPS-200
constexpr double kEarthRotation = 7.2921151467e-5;  // rad/s, IS-GPS-200
constexpr double kJ2 = 1.08263e-3;                // second zonal harmonic, WGS-84 (rounded)
constexpr double kEarthRadius = 6378137.0;        // m, WGS-84 semi-major axis
constexpr double kPiExact = std::numbers::pi;     // the precise orbits use the exact pi
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMetresPerKm = 1000.0;
constexpr double kMicrosecondsPerSecond = 1.0e6;

constexpr int64_t kGpsEpochUnixSeconds = 315964800;  // 1980-01-06 00:00:00 from 1970-01-01
constexpr int64_t kMjdOfUnixEpoch = 40587;           // Modified Julian Date of 1970-01-01

constexpr int16_t kAlmanacWeek = 2450;  // full GPS week, Sunday 2026-12-20 to Saturday 12-26
constexpr double kAlmanacToa = 405504.0;  // s of week, a multiple of 4096: Thu 2026-12-24 16:38:24
constexpr int kFileWeekModulus = 1024;    // the YUMA file gives the week modulo 1024

// Example day: the toa's day, 96 epochs at 15 minutes.
constexpr int kExampleDay = 4;  // Thursday, days into the almanac week
constexpr int kExampleInterval = 900;
constexpr int kExampleEpochs = 96;
// Benchmark: Monday 2026-12-21 to Sunday 12-27, 2016 epochs at 5 minutes.
constexpr int kBenchDay = 1;
constexpr int kBenchInterval = 300;
constexpr int kBenchEpochs = 2016;

// The example almanac's agreement with its precise orbits must look like a
// real almanac's on the day of its toa (median about 1 km); outside these
// bounds the generator refuses to write the example set.
constexpr double kMedianFloorKm = 0.3;
constexpr double kMedianCeilingKm = 3.0;
constexpr double kLargestAllowedKm = 10.0;

constexpr uint64_t kSeed = 0x6770'7361'6c6d'2026;  // fixed; any change rewrites the examples

// Almanac resolutions (least significant bits), IS-GPS-200 Table 20-VI.
constexpr double kEccentricityLsb = 0x1p-21;
constexpr double kInclinationLsb = 0x1p-19;  // semicircles, offset from 0.30 semicircles
constexpr double kInclinationReference = 0.30;  // semicircles
constexpr double kNodeRateLsb = 0x1p-38;     // semicircles/s
constexpr double kSqrtALsb = 0x1p-11;        // m^(1/2)
constexpr double kAngleLsb = 0x1p-23;        // semicircles: right ascension, perigee, anomaly
constexpr double kAf0Lsb = 0x1p-20;          // s
constexpr double kAf1Lsb = 0x1p-38;          // s/s

// ------------------------------------------------------------ constellation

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
constexpr Slot kSlots[] = {
    {'A', 31, 0}, {'A', 24, 0}, {'A', 2, 0},  {'A', 7, 0},  {'A', 20, 0}, {'A', 9, 0},
    {'B', 16, 0}, {'B', 25, 0}, {'B', 28, 0}, {'B', 12, 0}, {'B', 26, 0},
    {'C', 29, 0}, {'C', 27, 0}, {'C', 8, 0},  {'C', 17, 0}, {'C', 19, 0},
    {'D', 6, 0},  {'D', 4, 0},  {'D', 18, 0}, {'D', 11, 0}, {'D', 21, 0},
    {'E', 3, 0},  {'E', 10, 63}, {'E', 5, 0}, {'E', 1, 0},  {'E', 14, 0}, {'E', 22, 0},
    {'F', 32, 0}, {'F', 13, 0}, {'F', 15, 0}, {'F', 23, 0}, {'F', 30, 0},
};
constexpr int16_t kBenchOnlyPrn = 21;

constexpr double kPlaneARightAscension = 0.35;  // rad at the almanac week, plane A
constexpr double kPlanePhaseStep = 0.55;        // rad of argument of latitude between planes

// Slow drift of the precise orbit away from the almanac's Kepler orbit, per
// satellite: what solar radiation pressure and the moon and sun add, and
// what the almanac fit leaves over.
struct Drift {
  double along_m;        // along-track offset at toa, m
  double along_m_day;    // its growth, m/day
  double along_m_day2;   // its curvature, m/day^2
  double radial_m;       // radial offset at toa, m
  double radial_m_day;   // m/day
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

// ---------------------------------------------------------- YUMA formatting

// printf into a string (texts here are far below the 512 characters kept).
std::string printf_string(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string printf_string(const char* pattern, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return std::string(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

// YUMA exponent notation: sign column, "0.", ten digits, "E", sign and three
// exponent digits, as in " 0.6356239319E-003" or "-0.7771752296E-008".
std::string yuma_exponent(double value) {
  if (value == 0.0) return " 0.0000000000E+000";
  char scientific[32];  // "d.dddddddddde+xx": ten significant digits
  std::snprintf(scientific, sizeof scientific, "%.9e", std::fabs(value));
  const int exponent = std::atoi(scientific + 12) + 1;
  const std::string digits = std::string(1, scientific[0]) + std::string(scientific + 2, 9);
  return printf_string("%c0.%sE%c%03d", value < 0.0 ? '-' : ' ', digits.c_str(), exponent < 0 ? '-' : '+',
                std::abs(exponent));
}

std::string yuma_line(const char* label, const std::string& value) {
  return printf_string("%-27s%s\n", label, value.c_str());
}

// The value as the almanac reader will get it back from its text.
double as_printed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string inclination_text(double value) { return printf_string("% .10f", value); }
std::string perigee_text(double value) { return printf_string("% .9f", value); }
std::string sqrt_a_text(double value) { return printf_string("% .6f", value); }

// One record in the layout of the published YUMA files, blank line after it.
std::string yuma_record(const AlmanacRecord& r) {
  const int file_week = r.week % kFileWeekModulus;
  std::string text = printf_string("******** Week %d almanac for PRN-%02d ********\n", file_week, r.prn);
  text += yuma_line("ID:", printf_string(" %02d", r.prn));
  text += yuma_line("Health:", printf_string(" %03d", r.health));
  text += yuma_line("Eccentricity:", yuma_exponent(r.eccentricity));
  text += yuma_line("Time of Applicability(s):", printf_string("%.4f", r.toa));
  text += yuma_line("Orbital Inclination(rad):", inclination_text(r.inclination));
  text += yuma_line("Rate of Right Ascen(r/s):", yuma_exponent(r.right_ascension_rate));
  text += yuma_line("SQRT(A)  (m 1/2):", sqrt_a_text(r.sqrt_a));
  text += yuma_line("Right Ascen at Week(rad):", yuma_exponent(r.right_ascension));
  text += yuma_line("Argument of Perigee(rad):", perigee_text(r.arg_of_perigee));
  text += yuma_line("Mean Anom(rad):", yuma_exponent(r.mean_anomaly));
  text += yuma_line("Af0(s):", yuma_exponent(r.af0));
  text += yuma_line("Af1(s/s):", yuma_exponent(r.af1));
  text += yuma_line("week:", printf_string("%5d", file_week));
  return text + "\n";
}

// -------------------------------------------------------- satellite making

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
  r.eccentricity = as_printed(yuma_exponent(quantise(uniform(random, 0.001, 0.02), kEccentricityLsb)));
  const double inclination_offset =
      quantise(uniform(random, 0.94, 0.98) / kPiExact - kInclinationReference, kInclinationLsb);
  r.inclination = as_printed(inclination_text((kInclinationReference + inclination_offset) * kPiExact));
  r.sqrt_a = as_printed(sqrt_a_text(quantise(uniform(random, 5153.45, 5153.75), kSqrtALsb)));
  const double plane_node = kPlaneARightAscension + plane * (kPiExact / 3.0);
  r.right_ascension = as_printed(yuma_exponent(
      quantise_semicircles(wrap_angle(plane_node + uniform(random, -0.015, 0.015)), kAngleLsb)));
  r.arg_of_perigee =
      as_printed(perigee_text(quantise_semicircles(uniform(random, -kPiExact, kPiExact), kAngleLsb)));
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

// The constellation in PRN order, as almanacs and SP3 files list it; with or
// without the satellite that only the benchmark has.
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

// ---------------------------------------------------------- precise orbits

// Eccentric anomaly (rad) of mean anomaly M (rad) and eccentricity e, by
// Newton's method to the limit of double precision.
double kepler_newton(double M, double e) {
  double E = M + e * std::sin(M);
  for (int pass = 0; pass < 10; ++pass) E -= (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
  return E;
}

// "True" ECEF position (m) of a satellite tk seconds after its toa: the
// mean elements advanced by the secular J2 rates, the first-order J2
// short-period terms of a near-circular orbit (Kozai 1959) on radius,
// argument of latitude, node and inclination (a few hundred metres each),
// and the satellite's drift.
EcefPosition precise_position(const Satellite& s, double tk) {
  const AlmanacRecord& r = s.almanac;
  const double days = tk / kSecondsPerDay;
  const double a = s.mean_axis;
  const double e = r.eccentricity;
  const double E = kepler_newton(r.mean_anomaly + s.rates.anomaly * tk, e);
  const double nu = std::atan2(std::sqrt(1.0 - e * e) * std::sin(E), std::cos(E) - e);
  const double u0 = nu + r.arg_of_perigee + s.rates.perigee * tk;

  const double p = a * (1.0 - e * e);
  const double q = kJ2 * (kEarthRadius / p) * (kEarthRadius / p);
  const double i0 = r.inclination + s.drift.inclination_rad_day * days;
  const double sin_i = std::sin(i0);
  const double cos_i = std::cos(i0);
  const double sin_2u = std::sin(2.0 * u0);
  const double cos_2u = std::cos(2.0 * u0);

  const double along = s.drift.along_m + s.drift.along_m_day * days + s.drift.along_m_day2 * days * days;
  const double radius = a * (1.0 - e * std::cos(E)) + 0.25 * q * p * sin_i * sin_i * cos_2u +
                        s.drift.radial_m + s.drift.radial_m_day * days;
  const double u = u0 - 0.125 * q * (7.0 * cos_i * cos_i - 1.0) * sin_2u + along / a;
  const double i = i0 + 0.375 * q * std::sin(2.0 * i0) * cos_2u;
  const double node = r.right_ascension + (s.rates.node - kEarthRotation) * tk -
                      kEarthRotation * r.toa + 0.75 * q * cos_i * sin_2u;

  const double x_orbit = radius * std::cos(u);
  const double y_orbit = radius * std::sin(u);
  EcefPosition position;
  position.x = x_orbit * std::cos(node) - y_orbit * std::cos(i) * std::sin(node);
  position.y = x_orbit * std::sin(node) + y_orbit * std::cos(i) * std::cos(node);
  position.z = y_orbit * std::sin(i);
  return position;
}

// Seconds from the satellite's toa to a count of GPS seconds since the GPS epoch.
double seconds_from_toa(const Satellite& s, int64_t gps_count) {
  const int64_t reference = static_cast<int64_t>(s.almanac.week) * kSecondsPerWeek +
                            static_cast<int64_t>(s.almanac.toa);
  return static_cast<double>(gps_count - reference);
}

// A span of SP3 epochs: the first as GPS seconds since the GPS epoch, the
// interval in seconds and the number of epochs.
struct EpochSpan {
  int64_t first;
  int interval;
  int epochs;
};

int64_t epoch_count(const EpochSpan& span, int k) {
  return span.first + static_cast<int64_t>(k) * span.interval;
}

// How well the program's almanac model predicts the precise orbits.
struct Agreement {
  int samples;
  double median_km;
  double largest_km;
  int16_t largest_prn;
  double first_age_days;
  double last_age_days;
};

// The 3-D differences, over every epoch of `span` and every satellite,
// between the program's almanac prediction (satellite_position) and the
// precise orbit.
Agreement compare_with_almanac(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  Agreement agreement{};
  std::vector<double> differences;
  for (int k = 0; k < span.epochs; ++k) {
    const GpsTime time = gps_time_from_count(epoch_count(span, k));
    for (const Satellite& s : satellites) {
      const EcefPosition predicted =
          satellite_position(s.almanac, time.seconds_of_week, static_cast<int16_t>(time.week));
      const EcefPosition precise = precise_position(s, seconds_from_toa(s, epoch_count(span, k)));
      const double km = std::hypot(predicted.x - precise.x, predicted.y - precise.y,
                                   predicted.z - precise.z) / kMetresPerKm;
      if (km > agreement.largest_km) {
        agreement.largest_km = km;
        agreement.largest_prn = s.almanac.prn;
      }
      if (k == 0) agreement.first_age_days = almanac_age_days;
      agreement.last_age_days = almanac_age_days;
      differences.push_back(km);
    }
  }
  agreement.samples = static_cast<int>(differences.size());
  if (!differences.empty()) {
    auto middle = differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
    std::nth_element(differences.begin(), middle, differences.end());
    agreement.median_km = *middle;
  }
  return agreement;
}

void print_agreement(const char* what, const Agreement& a) {
  std::printf("%s: %d samples, almanac age %+.2f to %+.2f days, median 3-D difference %.2f km,"
              " largest %.2f km (PRN %d)\n",
              what, a.samples, a.first_age_days, a.last_age_days, a.median_km, a.largest_km,
              a.largest_prn);
}

// ----------------------------------------------------------- file writing

struct CivilDate {
  int year;
  int month;
  int day;
};

// Gregorian date of a count of days since 1970-01-01 (H. Hinnant's
// civil_from_days).
CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  date.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

// The SP3 date and time fields of a GPS count: "YYYY MM DD HH MM SS.SSSSSSSS".
std::string sp3_date(int64_t gps_count) {
  const int64_t unix_seconds = gps_count + kGpsEpochUnixSeconds;
  const CivilDate date = civil_from_days(unix_seconds / 86400);
  const int64_t second_of_day = unix_seconds % 86400;
  return printf_string("%4d %2d %2d %2d %2d %11.8f", date.year, date.month, date.day,
                static_cast<int>(second_of_day / 3600), static_cast<int>(second_of_day % 3600 / 60),
                static_cast<double>(second_of_day % 60));
}

// The SP3-c header: the two time lines, five satellite lines, five accuracy
// lines (0: unknown), the %c, %f and %i lines and four comment lines.
std::string sp3_header(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  constexpr int kIdsPerLine = 17;
  constexpr int kIdLines = 5;
  const GpsTime first = gps_time_from_count(span.first);
  const int64_t mjd_day = (span.first + kGpsEpochUnixSeconds) / 86400 + kMjdOfUnixEpoch;
  std::string text = printf_string("#cP%s %7d ORBIT IGb20 FIT XMPL\n", sp3_date(span.first).c_str(), span.epochs);
  text += printf_string("## %4d %15.8f %14.8f %5lld %15.13f\n", first.week, first.seconds_of_week,
                 static_cast<double>(span.interval), static_cast<long long>(mjd_day), 0.0);
  for (int line = 0; line < kIdLines; ++line) {
    text += line == 0 ? printf_string("+   %2d   ", static_cast<int>(satellites.size())) : std::string("+        ");
    for (int k = line * kIdsPerLine; k < (line + 1) * kIdsPerLine; ++k) {
      text += k < static_cast<int>(satellites.size()) ? printf_string("G%02d", satellites[k].almanac.prn)
                                                      : std::string("  0");
    }
    text += "\n";
  }
  std::string unknown_accuracies;
  for (int k = 0; k < kIdsPerLine; ++k) unknown_accuracies += "  0";
  for (int line = 0; line < kIdLines; ++line) text += "++       " + unknown_accuracies + "\n";
  text += "%c G  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n";
  text += "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  for (const char* comment : {"/* SYNTHETIC EXAMPLE ORBITS WRITTEN BY make_examples",
                              "/* KEPLER ORBITS WITH J2 SECULAR AND SHORT-PERIOD TERMS",
                              "/* FOR THE ALMANAC OF GPS WEEK 2450 - NOT REAL DATA",
                              "/* ECEF KM, CLOCK MICROSECONDS FROM AF0/AF1, GPS TIME"}) {
    text += printf_string("%-60s\n", comment);
  }
  return text;
}

// The whole SP3 file: header, then per epoch its line and one position line
// per satellite (km, clock in microseconds), then EOF.
std::string sp3_text(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  std::string text = sp3_header(satellites, span);
  for (int k = 0; k < span.epochs; ++k) {
    const int64_t count = epoch_count(span, k);
    text += "*  " + sp3_date(count) + "\n";
    for (const Satellite& s : satellites) {
      const double tk = seconds_from_toa(s, count);
      const EcefPosition p = precise_position(s, tk);
      const double clock_us = (s.almanac.af0 + s.almanac.af1 * tk) * kMicrosecondsPerSecond;
      text += printf_string("PG%02d%14.6f%14.6f%14.6f%14.6f\n", s.almanac.prn, p.x / kMetresPerKm,
                     p.y / kMetresPerKm, p.z / kMetresPerKm, clock_us);
    }
  }
  return text + "EOF\n";
}

std::string almanac_text(const std::vector<Satellite>& satellites) {
  std::string text;
  for (const Satellite& s : satellites) text += yuma_record(s.almanac);
  return text;
}

// The example site: the geodetic observatory at Wettzell, Germany, with a PC
// clock on UTC. Values on lines 1 to 6, each followed by its comment; the
// notes after the sixth value are never read.
std::string site_text() {
  return "Geodetic Observatory Wettzell ; site name, at most 60 characters before the ';'\n"
         "12.8789 ; longitude, degrees east (west is negative)\n"
         "49.1442 ; latitude, degrees north (south is negative)\n"
         "666.0 ; altitude, metres above the WGS-84 ellipsoid\n"
         "0.0 ; hours from UTC to the PC clock: 0.0 when the PC clock runs on UTC\n"
         "18 ; GPS minus UTC, seconds (the leap seconds since 1980; 18 since 2017)\n"
         "\n"
         "Only the six values above are read, one per line, each followed by ';' and a comment.\n"
         "Line 5: the hours to add to UTC to get the time the PC clock shows, for example\n"
         "1.0 for Central European Time, 2.0 for its summer time, -5.0 for US Eastern\n"
         "Standard Time, 5.5 for India; 0.0 when the PC clock is kept on UTC.\n"
         "Empty lines may stand between the values; a line starting with ';' is read as a value.\n";
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_examples: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// ------------------------------------------------------------ the two modes

EpochSpan day_span(int day_of_week, int interval, int epochs) {
  return EpochSpan{static_cast<int64_t>(kAlmanacWeek) * kSecondsPerWeek +
                       static_cast<int64_t>(day_of_week) * 86400,
                   interval, epochs};
}

int write_example_set(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "make_examples: cannot create %s: %s\n", directory.c_str(), std::strerror(errno));
    return 1;
  }
  const std::vector<Satellite> satellites = make_constellation(false);
  const EpochSpan span = day_span(kExampleDay, kExampleInterval, kExampleEpochs);
  const Agreement agreement = compare_with_almanac(satellites, span);
  print_agreement("sp3.txt against ALMANAC.TXT", agreement);
  if (agreement.median_km < kMedianFloorKm || agreement.median_km > kMedianCeilingKm ||
      agreement.largest_km > kLargestAllowedKm) {
    std::fprintf(stderr, "make_examples: the example orbits do not agree with the almanac as a real"
                         " almanac would; nothing written\n");
    return 1;
  }
  const bool ok = write_file(directory + "/SITE.TXT", site_text()) &&
                  write_file(directory + "/ALMANAC.TXT", almanac_text(satellites)) &&
                  write_file(directory + "/sp3.txt", sp3_text(satellites, span));
  return ok ? 0 : 1;
}

int write_bench_set(const char* sp3_path, const char* almanac_path) {
  const std::vector<Satellite> satellites = make_constellation(true);
  const EpochSpan span = day_span(kBenchDay, kBenchInterval, kBenchEpochs);
  if (sp3_path != nullptr) {
    print_agreement("benchmark SP3 against its almanac", compare_with_almanac(satellites, span));
    if (!write_file(sp3_path, sp3_text(satellites, span))) return 1;
  }
  if (almanac_path != nullptr && !write_file(almanac_path, almanac_text(satellites))) return 1;
  return 0;
}

void print_usage(std::FILE* stream) {
  std::fputs(
      "usage: make_examples OUTPUT_DIR\n"
      "       make_examples [--bench-sp3 SP3_FILE] [--bench-almanac ALMANAC_FILE]\n"
      "       make_examples --help\n"
      "\n"
      "OUTPUT_DIR receives the example input set of gpsalm: SITE.TXT, ALMANAC.TXT\n"
      "(31 satellites, GPS week 2450, toa 405504 s) and sp3.txt (2026-12-24, 96\n"
      "epochs at 15 minutes). --bench-sp3 writes seven days at 5 minutes (2016\n"
      "epochs) for 32 satellites; --bench-almanac writes their 32-satellite almanac.\n"
      "The output is the same, byte for byte, on every run.\n",
      stream);
}

struct Options {
  const char* output_dir;
  const char* bench_sp3;
  const char* bench_almanac;
  bool help;
};

// False on a command line that names no output, an unknown option, an
// option without its file, or both modes at once.
bool parse_options(int argc, char** argv, Options* options) {
  *options = Options{};
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    const bool needs_file = argument == "--bench-sp3" || argument == "--bench-almanac";
    if (argument == "--help" || argument == "-h") {
      options->help = true;
    } else if (needs_file) {
      if (k + 1 >= argc) return false;
      const char*& target = argument == "--bench-sp3" ? options->bench_sp3 : options->bench_almanac;
      if (target != nullptr) return false;
      target = argv[++k];
    } else if (argument.starts_with("-") || options->output_dir != nullptr) {
      return false;
    } else {
      options->output_dir = argv[k];
    }
  }
  const bool bench = options->bench_sp3 != nullptr || options->bench_almanac != nullptr;
  if (options->help) return true;
  return (options->output_dir != nullptr) != bench;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, &options)) {
    print_usage(stderr);
    return 2;
  }
  if (options.help) {
    print_usage(stdout);
    return 0;
  }
  if (options.output_dir != nullptr) return write_example_set(options.output_dir);
  return write_bench_set(options.bench_sp3, options.bench_almanac);
}
