// Satellite position from almanac elements (IS-GPS-200 almanac Keplerian model).
#include "orbit/satellite_position.h"

#include <cmath>

#include "orbit/constants.h"

thread_local double almanac_age_days = 0.0;

namespace {

constexpr double kEarthRotationRate = 7.2921151467e-05;            // omega_e, rad/s, IS-GPS-200
constexpr double kSecondsPerWeekReal = 604800.0;                   // s
constexpr double kSecondsPerDay = 86400.0;                         // s
constexpr double kKeplerTolerance = 1e-08;                         // rad, change of E

// Eccentric anomaly E from mean anomaly M and eccentricity e by fixed-point
// iteration of Kepler's equation E = M + e sin E (radians). At least one
// update; at most kKeplerMaxPasses, after which the latest estimate stands
// (an orbit with e >= 1 or a non-number element would not converge).
double eccentric_anomaly(double M, double e) {
  double E = M;
  double E_prev;
  int passes = 0;
  do {
    E_prev = E;
    E = M + e * std::sin(E_prev);
    ++passes;
  } while (!(std::fabs(E - E_prev) < kKeplerTolerance) && passes < kKeplerMaxPasses);
  return E;
}

}  // namespace

// ECEF position (m) of the satellite of `record` at GPS seconds of week and
// full week, by the almanac model: no perturbation or clock terms. Sets
// almanac_age_days to the time from the entry's reference epoch, days.
EcefPosition satellite_position(const AlmanacRecord& record, double seconds_of_week, int16_t week) {
  double tk = seconds_of_week - record.toa;
  if (week != record.week) tk += static_cast<double>(week - record.week) * kSecondsPerWeekReal;
  almanac_age_days = tk / kSecondsPerDay;

  const double e = record.eccentricity;
  const double A = record.sqrt_a * record.sqrt_a;
  const double n = std::sqrt(kEarthGravitationalConstant / (A * A * A));
  const double M = std::fmod(n * tk + record.mean_anomaly, kTwoPi);
  const double E = eccentric_anomaly(M, e);

  const double sin_E = std::sin(E);
  const double cos_E = std::cos(E);
  const double sin_nu = std::sqrt(1.0 - e * e) * sin_E / (1.0 - e * cos_E);
  const double cos_nu = (cos_E - e) / (1.0 - e * cos_E);
  const double nu = std::atan2(sin_nu, cos_nu);

  const double omega = record.arg_of_perigee;
  const double u = nu + omega;
  const double r = A * (1.0 - e * cos_E);
  const double x_orbit = r * std::cos(u);
  const double y_orbit = r * std::sin(u);

  // Longitude of the ascending node, earth-fixed; the earth's rotation is
  // counted from the start of the almanac week, hence the toa term.
  const double Omega = std::fmod((record.right_ascension_rate - kEarthRotationRate) * tk +
                                     record.right_ascension - kEarthRotationRate * record.toa,
                                 kTwoPi);
  const double i0 = record.inclination;

  EcefPosition position;
  position.x = x_orbit * std::cos(Omega) - y_orbit * std::cos(i0) * std::sin(Omega);
  position.y = x_orbit * std::sin(Omega) + y_orbit * std::cos(i0) * std::cos(Omega);
  position.z = y_orbit * std::sin(i0);
  return position;
}
