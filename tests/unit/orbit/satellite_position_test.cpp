// Satellite position from almanac elements: almanac age, orbit geometry,
// Kepler's equation at its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures/almanac_prn01_w2379.h"
#include "orbit/constants.h"
#include "orbit/satellite_position.h"

namespace {

using fixtures::prn01_week2379;

constexpr double kGm = 398600500000000.0;  // m^3/s^2, as the almanac model stores it

double norm(const EcefPosition& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Eccentric anomaly by Newton's method to full double precision, independent
// of the fixed-point iteration under test.
double newton_eccentric_anomaly(double M, double e) {
  double E = e < 0.8 ? M : 3.14159;
  for (int pass = 0; pass < 60; ++pass) {
    const double step = (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  return E;
}

// Mean anomaly at tk as the model forms it (its reduction by the stored 2 pi
// moves E by a whole turn only, which leaves cos E unchanged).
double mean_anomaly_at(const AlmanacRecord& record, double tk) {
  const double A = record.sqrt_a * record.sqrt_a;
  return std::sqrt(kGm / (A * A * A)) * tk + record.mean_anomaly;
}

TEST(SatellitePosition, AlmanacAgeInDays) {
  const AlmanacRecord record = prn01_week2379();
  struct Case {
    const char* what;
    double seconds_of_week;
    int16_t week;
    double age_days;
  };
  const Case cases[] = {
      {"at the reference time", 147456.0, 2379, 0.0},
      {"a day later, next week", 147456.0 + 86400.0, 2380, 8.0},
      {"a day later, previous week", 147456.0 + 86400.0, 2378, -6.0},
      {"half a day before, same week", 147456.0 - 43200.0, 2379, -0.5},
      {"week zero", 147456.0, 0, -2379.0 * 7.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(satellite_position(record, c.seconds_of_week, c.week).almanac_age_days, c.age_days)
        << c.what;
    EXPECT_EQ(almanac_age_days_at(record, c.seconds_of_week, c.week), c.age_days) << c.what;
  }
}

// At the reference time tk is 0 and M is M0 reduced by the stored full turn
// 6.2831853071796: a million stored turns added to M0 change nothing. (They
// would move the satellite by 0.37 m if the angle were reduced by the exact
// 2 pi, or not reduced, since the two turns differ by 1.4e-14 rad.)
TEST(SatellitePosition, MeanAnomalyIsReducedByTheStoredFullTurn) {
  AlmanacRecord record = prn01_week2379();
  const SatellitePosition at_reference = satellite_position(record, record.toa, record.week);
  EXPECT_EQ(at_reference.almanac_age_days, 0.0);
  const EcefPosition& reference = at_reference.ecef;
  record.mean_anomaly += 1e6 * kTwoPi;
  const EcefPosition turned = satellite_position(record, record.toa, record.week).ecef;
  // Adding 6.3e6 rad in double rounds by up to 1e-9 rad: 0.03 m at 26 560 km.
  EXPECT_NEAR(turned.x, reference.x, 0.1);
  EXPECT_NEAR(turned.y, reference.y, 0.1);
  EXPECT_NEAR(turned.z, reference.z, 0.1);
}

// |position| = A (1 - e cos E) at times around the entry and for several
// eccentricities, with E from Newton's method.
TEST(SatellitePosition, RadiusIdentity) {
  struct Case {
    double eccentricity;
    double tolerance;  // m
  };
  // The fixed-point iteration stops once E moves by under 1e-8 rad; its error
  // is then below e/(1-e) times that, so the radius error below A e^2/(1-e) 1e-8:
  // 3e-7 m at e = 0.0006, 0.2 m at e = 0.5. Rounding adds ~1e-8 m.
  const Case cases[] = {
      {0.0, 1e-6}, {0.6356239319E-003, 1e-5}, {0.02, 1e-3}, {0.2, 0.05}, {0.5, 0.5},
  };
  for (const Case& c : cases) {
    AlmanacRecord record = prn01_week2379();
    record.eccentricity = c.eccentricity;
    const double A = record.sqrt_a * record.sqrt_a;
    for (double tk = -5.0 * 86400.0; tk <= 5.0 * 86400.0; tk += 3517.0) {
      const EcefPosition position = satellite_position(record, record.toa + tk, record.week).ecef;
      const double E = newton_eccentric_anomaly(mean_anomaly_at(record, tk), c.eccentricity);
      EXPECT_NEAR(norm(position), A * (1.0 - c.eccentricity * std::cos(E)), c.tolerance)
          << "e " << c.eccentricity << " tk " << tk;
    }
  }
}

// A circular orbit: E = M after one update and the true anomaly equals it, so
// the height above the equator is A sin(M + omega) sin(i0).
TEST(SatellitePosition, CircularOrbit) {
  AlmanacRecord record = prn01_week2379();
  record.eccentricity = 0.0;
  const double A = record.sqrt_a * record.sqrt_a;
  for (double tk = -86400.0; tk <= 86400.0; tk += 1800.0) {
    const EcefPosition position = satellite_position(record, record.toa + tk, record.week).ecef;
    const double u = mean_anomaly_at(record, tk) + record.arg_of_perigee;
    // Rounding of n tk and of the trigonometry: well under a micrometre relative
    // to A; 1e-6 m is loose.
    EXPECT_NEAR(norm(position), A, 1e-6) << tk;
    EXPECT_NEAR(position.z, A * std::sin(u) * std::sin(record.inclination), 1e-6) << tk;
  }
}

// In the equatorial plane the ECEF longitude of the satellite is the node's
// earth-fixed longitude plus the argument of latitude: Omega0 - omega_e toa +
// (Omega_dot - omega_e) tk + omega + nu, with nu from E by the half-angle
// formula. This pins the earth-rotation terms and the true anomaly.
TEST(SatellitePosition, EquatorialOrbitLongitude) {
  constexpr double kEarthRotationRate = 7.2921151467e-05;  // rad/s, IS-GPS-200
  for (double e : {0.0, 0.3}) {
    AlmanacRecord record = prn01_week2379();
    record.inclination = 0.0;
    record.eccentricity = e;
    for (double tk = -3.0 * 86400.0; tk <= 3.0 * 86400.0; tk += 7211.0) {
      const EcefPosition position = satellite_position(record, record.toa + tk, record.week).ecef;
      const double E = newton_eccentric_anomaly(mean_anomaly_at(record, tk), e);
      const double nu = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(E / 2.0));
      const double expected = record.right_ascension - kEarthRotationRate * record.toa +
                              (record.right_ascension_rate - kEarthRotationRate) * tk +
                              record.arg_of_perigee + nu;
      const double difference =
          std::remainder(std::atan2(position.y, position.x) - expected, 2.0 * std::numbers::pi);
      // E is within ~1e-8 rad after the fixed-point stop, nu within twice that;
      // the angle sums round at ~1e-12 rad.
      EXPECT_NEAR(difference, 0.0, 1e-7) << "e " << e << " tk " << tk;
      EXPECT_EQ(position.z, 0.0);
    }
  }
}

TEST(SatellitePosition, TimesBeforeTheEntryStillGiveAnOrbit) {
  const AlmanacRecord record = prn01_week2379();
  const double A = record.sqrt_a * record.sqrt_a;
  const SatellitePosition before =
      satellite_position(record, record.toa - 4.0 * 86400.0, record.week);
  EXPECT_EQ(before.almanac_age_days, -4.0);
  const EcefPosition& position = before.ecef;
  // Within the orbit's perigee and apogee (e = 0.00064: +-17 km).
  EXPECT_GT(norm(position), A * (1.0 - record.eccentricity) - 1e-3);
  EXPECT_LT(norm(position), A * (1.0 + record.eccentricity) + 1e-3);
}

// Elements that Kepler's equation cannot converge on: the call returns with
// its last estimate instead of iterating for ever.
TEST(SatellitePosition, KeplerIterationIsBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double eccentricity;
    double mean_anomaly;
    double sqrt_a;
  };
  const Case cases[] = {
      {"hyperbolic eccentricity", 1.5, 1.0, 5153.668457},
      {"eccentricity 1", 1.0, 1.0, 5153.668457},
      {"not-a-number eccentricity", nan, 1.0, 5153.668457},
      {"not-a-number mean anomaly", 0.01, nan, 5153.668457},
      {"zero orbit size", 0.01, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    AlmanacRecord record = prn01_week2379();
    record.eccentricity = c.eccentricity;
    record.mean_anomaly = c.mean_anomaly;
    record.sqrt_a = c.sqrt_a;
    EXPECT_DOUBLE_EQ(satellite_position(record, record.toa + 3600.0, record.week).almanac_age_days,
                     3600.0 / 86400.0)
        << c.what;
  }
}

}  // namespace
