// Precise orbits: the J2 orbit with its short-period terms and the drift,
// compared with the program's almanac model.
#include "precise_orbit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"

namespace make_examples {
namespace {

// Eccentric anomaly (rad) of mean anomaly M (rad) and eccentricity e, by
// Newton's method to the limit of double precision.
double kepler_newton(double M, double e) {
  // This start is already close for small e: e = 0.01 and M = 1 give 1.008415, and one pass brings
  // 1.008460. M may span many turns, since E stays near it.
  double E = M + e * std::sin(M);
  // The pass count is fixed, with no convergence test; the divisor is at least 1 - e, so e must
  // stay below 1.
  for (int pass = 0; pass < 10; ++pass) E -= (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
  return E;
}

}  // namespace

EcefPosition precise_position(const Satellite& s, double tk) {
  const AlmanacRecord& r = s.almanac;
  const double days = tk / kSecondsPerDay;
  const double a = s.mean_axis;
  const double e = r.eccentricity;
  const double E = kepler_newton(r.mean_anomaly + s.rates.anomaly * tk, e);
  // atan2 finds the quadrant but drops whole turns, which is harmless because u0 is used only
  // inside sines and cosines.
  const double nu = std::atan2(std::sqrt(1.0 - e * e) * std::sin(E), std::cos(E) - e);
  const double u0 = nu + r.arg_of_perigee + s.rates.perigee * tk;

  const double p = a * (1.0 - e * e);
  // q scales all the short-period terms: p = 26,560 km gives about 6.24e-5, and at 55 degrees
  // inclination the radius term below then swings by about 278 m.
  const double q = kJ2 * (kEarthRadius / p) * (kEarthRadius / p);
  const double i0 = r.inclination + s.drift.inclination_rad_day * days;
  const double sin_i = std::sin(i0);
  const double cos_i = std::cos(i0);
  const double sin_2u = std::sin(2.0 * u0);
  const double cos_2u = std::cos(2.0 * u0);

  // days is negative before the toa, so the linear term changes sign there and the quadratic one
  // does not.
  const double along =
      s.drift.along_m + s.drift.along_m_day * days + s.drift.along_m_day2 * days * days;
  const double radius = a * (1.0 - e * std::cos(E)) + 0.25 * q * p * sin_i * sin_i * cos_2u +
                        s.drift.radial_m + s.drift.radial_m_day * days;
  // The periodic terms take the uncorrected u0, which keeps them first order; along / a turns
  // metres into radians.
  const double u = u0 - 0.125 * q * (7.0 * cos_i * cos_i - 1.0) * sin_2u + along / a;
  const double i = i0 + 0.375 * q * std::sin(2.0 * i0) * cos_2u;
  // right_ascension refers to the start of the week, so the earth's turn up to the toa comes off
  // as well as that during tk.
  const double node = r.right_ascension + (s.rates.node - kEarthRotation) * tk -
                      kEarthRotation * r.toa + 0.75 * q * cos_i * sin_2u;

  const double x_orbit = radius * std::cos(u);
  const double y_orbit = radius * std::sin(u);
  EcefPosition position;
  // Tilts the orbital plane by i about the node line, then turns it by node about the z axis.
  position.x = x_orbit * std::cos(node) - y_orbit * std::cos(i) * std::sin(node);
  position.y = x_orbit * std::sin(node) + y_orbit * std::cos(i) * std::cos(node);
  position.z = y_orbit * std::sin(i);
  return position;
}

double seconds_from_toa(const Satellite& s, int64_t gps_count) {
  // Week 2450 and toa 405504 give 1,482,165,504; an epoch at that week's start yields -405504.
  const int64_t reference =
      static_cast<int64_t>(s.almanac.week) * kSecondsPerWeek + static_cast<int64_t>(s.almanac.toa);
  return static_cast<double>(gps_count - reference);
}

int64_t epoch_count(const EpochSpan& span, int k) {
  return span.first + static_cast<int64_t>(k) * span.interval;
}

Agreement compare_with_almanac(const std::vector<Satellite>& satellites, const EpochSpan& span) {
  Agreement agreement{};
  std::vector<double> differences;
  for (int k = 0; k < span.epochs; ++k) {
    const GpsTime time = gps_time_from_count(epoch_count(span, k));
    for (const Satellite& s : satellites) {
      const SatellitePosition almanac =
          satellite_position(s.almanac, time.seconds_of_week, static_cast<int16_t>(time.week));
      const EcefPosition& predicted = almanac.ecef;
      const EcefPosition precise = precise_position(s, seconds_from_toa(s, epoch_count(span, k)));
      const double km =
          std::hypot(predicted.x - precise.x, predicted.y - precise.y, predicted.z - precise.z) /
          kMetresPerKm;
      if (km > agreement.largest_km) {
        agreement.largest_km = km;
        agreement.largest_prn = s.almanac.prn;
      }
      // Each satellite overwrites these ages, so they end as those of the last one in the list, at
      // the first and the final epoch.
      if (k == 0) agreement.first_age_days = almanac.almanac_age_days;
      agreement.last_age_days = almanac.almanac_age_days;
      differences.push_back(km);
    }
  }
  agreement.samples = static_cast<int>(differences.size());
  if (!differences.empty()) {
    // An even count takes the upper of the two middle values: 2976 samples give index 1488.
    // nth_element reorders differences, which is not read again.
    auto middle = differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
    std::nth_element(differences.begin(), middle, differences.end());
    agreement.median_km = *middle;
  }
  return agreement;
}

void print_agreement(const char* what, const Agreement& a) {
  std::printf(
      "%s: %d samples, almanac age %+.2f to %+.2f days, median 3-D difference %.2f km,"
      " largest %.2f km (PRN %d)\n",
      what, a.samples, a.first_age_days, a.last_age_days, a.median_km, a.largest_km, a.largest_prn);
}

}  // namespace make_examples
