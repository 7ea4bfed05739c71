// ECEF to geodetic: round trips through geodetic_to_ecef, pass counts, output
// order, and the points where the iteration cannot run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orbit/ecef_geodetic.h"

namespace {

constexpr double kSemiMajorAxis = 6378137.0;                                 // m, WGS-84
constexpr double kSemiMinorAxis = 6378137.0 * (1.0 - 0.003352810664747481);  // m, a (1 - f)

GeodeticConversion convert(const EcefPosition& position) {
  return ecef_to_geodetic(position.x, position.y, position.z);
}

// Latitudes and longitudes over the globe, negative x included (longitudes
// beyond +-90 degrees), at heights from the ground to beyond GPS orbits.
TEST(EcefToGeodetic, RoundTripsThroughGeodeticToEcef) {
  for (double latitude = -89.5; latitude <= 89.5; latitude += 8.5) {
    for (double longitude = -179.0; longitude <= 180.0; longitude += 23.0) {
      for (double height : {0.0, -350.0, 1609.3, 20200e3, 42164e3}) {
        if (latitude == 0.0) continue;  // the equatorial plane is its own case
        const EcefPosition ecef = geodetic_to_ecef({longitude, latitude, height});
        const GeodeticConversion back = convert(ecef);
        ASSERT_GT(back.passes, 0) << latitude << " " << longitude << " " << height;
        // The iteration stops once the latitude moves by under 1e-12 of itself
        // and shrinks its error by about e^2 a pass, so what is left is under
        // 1e-14 of the latitude: below 1e-12 degree. The height rounds at
        // ~1e-8 m on 4.8e7 m. Measured: 1.1e-13 degree and 1.5e-8 m.
        EXPECT_NEAR(back.latitude, latitude, 1e-12) << longitude << " " << height;
        EXPECT_NEAR(back.longitude, longitude, 1e-12) << latitude << " " << height;
        EXPECT_NEAR(back.height, height, 1e-7) << latitude << " " << longitude;
      }
    }
  }
}

TEST(EcefToGeodetic, LongitudesBeyondNinetyDegrees) {
  for (double longitude : {135.0, -120.0, 179.999, -179.999, 91.0, -91.0}) {
    const GeodeticConversion back = convert(geodetic_to_ecef({longitude, 37.0, 250.0}));
    EXPECT_NEAR(back.longitude, longitude, 1e-9);  // atan2 and the stored pi: ~1e-13 degree
  }
}

// On the ellipsoid the start value is already the answer: one pass.
TEST(EcefToGeodetic, SurfacePointsConvergeInOnePass) {
  for (double latitude : {-80.0, -45.0, -10.0, 0.5, 30.0, 51.5, 89.0}) {
    for (double longitude : {-150.0, 0.0, 60.0}) {
      EXPECT_EQ(convert(geodetic_to_ecef({longitude, latitude, 0.0})).passes, 1)
          << latitude << " " << longitude;
    }
  }
}

TEST(EcefToGeodetic, GpsOrbitHeightsNeedAFewPasses) {
  const GeodeticConversion back = convert(geodetic_to_ecef({-105.0, 55.0, 20200e3}));
  EXPECT_GT(back.passes, 1);
  EXPECT_LT(back.passes, 10);
}

// Each figure in its own field: latitude, longitude and height not swapped.
TEST(EcefToGeodetic, LatitudeComesFirst) {
  const EcefPosition ecef = geodetic_to_ecef({120.0, -30.0, 500.0});
  const GeodeticConversion back = ecef_to_geodetic(ecef.x, ecef.y, ecef.z);
  ASSERT_GT(back.passes, 0);
  EXPECT_NEAR(back.latitude, -30.0, 1e-12);  // as in the round trip
  EXPECT_NEAR(back.longitude, 120.0, 1e-12);
  EXPECT_NEAR(back.height, 500.0, 1e-7);
}

// Points where the iteration would divide by zero or compute with non-numbers:
// result 0 at once, every output defined.
TEST(EcefToGeodetic, PointsItCannotIterateOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double x, y, z;
    double latitude, longitude, height;  // NaN: expect NaN
  };
  const Case cases[] = {
      {"north pole", 0.0, 0.0, 6356852.3, 90.0, 0.0, 6356852.3 - kSemiMinorAxis},
      {"south pole, inside", 0.0, 0.0, -6000000.0, -90.0, 0.0, 6000000.0 - kSemiMinorAxis},
      {"equator at 0 degrees", 6378237.0, 0.0, 0.0, 0.0, 0.0, 100.0},
      {"equator at -90 degrees", 0.0, -26560e3, 0.0, 0.0, -90.0, 26560e3 - kSemiMajorAxis},
      {"equator at 135 degrees", -1e7, 1e7, 0.0, 0.0, 135.0, std::sqrt(2e14) - kSemiMajorAxis},
      {"earth's centre", 0.0, 0.0, 0.0, 0.0, 0.0, -kSemiMajorAxis},
      {"not-a-number x", nan, 1e7, 1e7, nan, nan, nan},
      {"not-a-number z", 1e7, 1e7, nan, nan, nan, nan},
      {"infinite y", 1e7, inf, 1e7, nan, nan, nan},
      {"infinite z", 1e7, 1e7, -inf, nan, nan, nan},
  };
  for (const Case& c : cases) {
    const GeodeticConversion back = ecef_to_geodetic(c.x, c.y, c.z);
    EXPECT_EQ(back.passes, 0) << c.what;
    if (std::isnan(c.latitude)) {
      EXPECT_TRUE(std::isnan(back.latitude)) << c.what;
      EXPECT_TRUE(std::isnan(back.longitude)) << c.what;
      EXPECT_TRUE(std::isnan(back.height)) << c.what;
    } else {
      EXPECT_EQ(back.latitude, c.latitude) << c.what;
      // The stored pi turns atan2's exact angles into degrees within 1e-12.
      EXPECT_NEAR(back.longitude, c.longitude, 1e-12) << c.what;
      EXPECT_NEAR(back.height, c.height, 1e-6) << c.what;  // one subtraction on 1e7 m
    }
  }
}

// Finite coordinates too large to square: p overflows and the relative change
// is 0/0. The loop must still end, as a failure.
TEST(EcefToGeodetic, NotANumberChangeGivesUp) {
  EXPECT_EQ(ecef_to_geodetic(1e300, 1e300, 1.0).passes, 0);
}

// Points deep inside the earth near the equatorial plane converge too slowly
// and are given up after the hundredth pass, with the last estimate written.
TEST(EcefToGeodetic, SlowConvergenceGivesUp) {
  const GeodeticConversion back = ecef_to_geodetic(33497.5, -22692.1, -322.658);
  EXPECT_EQ(back.passes, 0);
  EXPECT_TRUE(std::isfinite(back.latitude));
  EXPECT_TRUE(std::isfinite(back.height));
  EXPECT_NEAR(back.longitude, std::atan2(-22692.1, 33497.5) * 180.0 / 3.1415926535898, 1e-12);
}

}  // namespace
