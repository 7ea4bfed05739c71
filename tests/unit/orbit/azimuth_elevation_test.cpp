// Azimuth and elevation: quadrant rules, exact special values, the local frame,
// and the points where the angles are undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/ecef_geodetic.h"

namespace {

// A site on the equator at longitude 0: there east is +y, north is +z and up
// is +x exactly, so an offset is written directly in east, north, up.
constexpr double kEquatorRadius = 6378137.0;  // m
const EcefPosition kEquatorSite = {kEquatorRadius, 0.0, 0.0};

EcefPosition offset_from_equator_site(double east, double north, double up) {
  return {kEquatorRadius + up, east, north};
}

struct AngleCase {
  const char* what;
  double east, north, up;
  double azimuth, elevation;  // rad, expected exactly
};

// Values the display must reproduce to the digit: the stored quarter turns,
// and the arctangent branches with their stored offsets.
const AngleCase kExactCases[] = {
    {"east on the horizon", 1.0, 0.0, 0.0, 1.5707963267949, 0.0},
    {"west on the horizon", -1.0, 0.0, 0.0, 4.7123889803847, 0.0},
    {"north on the horizon", 0.0, 1.0, 0.0, 0.0, 0.0},
    {"north-west", -1.0, 1.0, 0.0, 5.497787143782152, 0.0},
    {"south-east", 1.0, -1.0, 0.0, 2.356194490192352, 0.0},
    {"south-west", -1.0, -1.0, 0.0, 3.9269908169872485, 0.0},
    {"south", 0.0, -1.0, 0.0, 3.1415926535898, 0.0},
    {"straight up", 0.0, 0.0, 1000.0, 0.0, 1.5707963267949},
    {"straight down", 0.0, 0.0, -1000.0, 0.0, -1.5707963267949},
};

TEST(AzimuthElevation, ExactValues) {
  for (const AngleCase& c : kExactCases) {
    const AzimuthElevation seen =
        azimuth_elevation(offset_from_equator_site(c.east, c.north, c.up), kEquatorSite);
    ASSERT_EQ(seen.status, 1) << c.what;
    EXPECT_EQ(seen.azimuth, c.azimuth) << c.what;
    EXPECT_EQ(seen.elevation, c.elevation) << c.what;
    EXPECT_EQ(seen.relative_enu.east, c.east) << c.what;
    EXPECT_EQ(seen.relative_enu.north, c.north) << c.what;
    EXPECT_EQ(seen.relative_enu.up, c.up) << c.what;
  }
}

TEST(AzimuthElevation, ElevationSign) {
  const struct {
    const char* what;
    double east, north, up;
    double elevation;
  } cases[] = {
      {"45 degrees up to the north-east", 1e6, 1e6, 1e6 * std::sqrt(2.0), std::numbers::pi / 4.0},
      {"30 degrees below to the south", 0.0, -1e6 * std::sqrt(3.0), -1e6, -std::numbers::pi / 6.0},
  };
  for (const auto& c : cases) {
    const AzimuthElevation seen =
        azimuth_elevation(offset_from_equator_site(c.east, c.north, c.up), kEquatorSite);
    // The site's x of 6.4e6 m rounds the up offset to 1e-9 m: 1e-15 rad on 1e6 m.
    EXPECT_NEAR(seen.elevation, c.elevation, 1e-12) << c.what;
  }
}

// Against the quadrant-aware atan2 and asin on offsets all around a real site:
// the rules cover every quadrant and the result stays in [0, 2 pi).
TEST(AzimuthElevation, AgreesWithAtan2AllAround) {
  const EcefPosition site = {-1288160.0, -4720800.0, 4079620.0};  // near Boulder, Colorado
  const double p = std::hypot(site.x, site.y);
  const double r = std::sqrt(site.x * site.x + site.y * site.y + site.z * site.z);
  const double east_axis[3] = {-site.y / p, site.x / p, 0.0};
  const double north_axis[3] = {-site.x * site.z / (p * r), -site.y * site.z / (p * r), p / r};
  const double up_axis[3] = {site.x / r, site.y / r, site.z / r};
  for (double bearing = 0.013; bearing < 2.0 * std::numbers::pi; bearing += 0.1) {
    for (double tilt : {-1.2, -0.3, 0.0, 0.4, 1.5}) {
      const double range = 2.0e7;  // m, a GPS satellite's distance
      const double e = range * std::cos(tilt) * std::sin(bearing);
      const double n = range * std::cos(tilt) * std::cos(bearing);
      const double u = range * std::sin(tilt);
      const EcefPosition satellite = {
          site.x + e * east_axis[0] + n * north_axis[0] + u * up_axis[0],
          site.y + e * east_axis[1] + n * north_axis[1] + u * up_axis[1],
          site.z + e * east_axis[2] + n * north_axis[2] + u * up_axis[2]};
      const AzimuthElevation seen = azimuth_elevation(satellite, site);
      ASSERT_EQ(seen.status, 1);
      EXPECT_GE(seen.azimuth, 0.0);
      EXPECT_LT(seen.azimuth, kTwoPi);
      // The stored pi differs from the exact one by 1e-14; the frame and the
      // ECEF sums round at ~1e-9 m on 2e7 m, ~1e-15 rad: 1e-12 rad is loose.
      EXPECT_NEAR(seen.azimuth, bearing, 1e-12) << bearing << " " << tilt;
      EXPECT_NEAR(seen.elevation, tilt, 1e-12) << bearing << " " << tilt;
      // The frame is orthonormal: the offset keeps its length.
      const EnuVector& enu = seen.relative_enu;
      const double enu_length =
          std::sqrt(enu.east * enu.east + enu.north * enu.north + enu.up * enu.up);
      EXPECT_NEAR(enu_length, range, 1e-6);  // m; rounding on 2e7 m
    }
  }
}

// On the axis east and north are undefined: status 0 and every field 0.
TEST(AzimuthElevation, SiteOnThePolarAxisFails) {
  for (double z : {6356752.3, -6356752.3, 0.0}) {
    const AzimuthElevation seen = azimuth_elevation({2e7, 1e7, 1e7}, {0.0, 0.0, z});
    EXPECT_EQ(seen.status, 0) << z;
    EXPECT_EQ(seen.azimuth, 0.0) << z;
    EXPECT_EQ(seen.elevation, 0.0) << z;
    EXPECT_EQ(seen.relative_enu.east, 0.0) << z;
    EXPECT_EQ(seen.relative_enu.north, 0.0) << z;
    EXPECT_EQ(seen.relative_enu.up, 0.0) << z;
  }
  // Off the axis by a millimetre is a site like any other.
  const AzimuthElevation seen = azimuth_elevation({2e7, 1e7, 1e7}, {1e-3, 0.0, 6356752.3});
  EXPECT_EQ(seen.status, 1);
  EXPECT_TRUE(std::isfinite(seen.azimuth));
  EXPECT_TRUE(std::isfinite(seen.elevation));
}

TEST(AzimuthElevation, SatelliteAtTheSite) {
  const EcefPosition site = {-1288160.0, -4720800.0, 4079620.0};
  const AzimuthElevation seen = azimuth_elevation(site, site);
  EXPECT_EQ(seen.status, 1);
  EXPECT_EQ(seen.azimuth, 0.0);
  EXPECT_EQ(seen.elevation, 0.0);
  EXPECT_EQ(seen.relative_enu.east, 0.0);
  EXPECT_EQ(seen.relative_enu.north, 0.0);
  EXPECT_EQ(seen.relative_enu.up, 0.0);
}

// ---------------------------------------------------------------------------
// A site at a pole: the sky there is the sky a hair inside it on the same
// meridian, never the one from just past it (turned 180 degrees round).

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kGpsOrbitRadius = 26560e3;  // m

// The smaller angle between two azimuths, degrees.
double azimuth_gap_degrees(double a, double b) {
  const double gap = std::fabs(std::remainder(a - b, 2.0 * std::numbers::pi));
  return gap / kDegree;
}

TEST(AzimuthElevation, TheSkyAtAPoleIsTheSkyJustInsideIt) {
  const struct {
    double pole;    // degrees
    double inside;  // degrees
  } poles[] = {{90.0, 89.9999}, {-90.0, -89.9999}};
  for (const auto& pole : poles) {
    for (double longitude : {0.0, 12.8789, 90.0, -135.0, 180.0}) {
      const std::string where =
          "latitude " + std::to_string(pole.pole) + ", longitude " + std::to_string(longitude);
      SCOPED_TRACE(where);
      const EcefPosition at_pole = geodetic_to_ecef({longitude, pole.pole, 666.0});
      const EcefPosition inside = geodetic_to_ecef({longitude, pole.inside, 666.0});
      // Satellites on a sphere of GPS radius, every 30 degrees of longitude
      // and 20 of latitude (none straight overhead, where azimuth has no meaning).
      for (int lat = -80; lat <= 80; lat += 20) {
        for (int lon = -180; lon < 180; lon += 30) {
          const double phi = lat * kDegree;
          const double lambda = lon * kDegree;
          const EcefPosition satellite = {kGpsOrbitRadius * std::cos(phi) * std::cos(lambda),
                                          kGpsOrbitRadius * std::cos(phi) * std::sin(lambda),
                                          kGpsOrbitRadius * std::sin(phi)};
          const AzimuthElevation seen = azimuth_elevation(satellite, at_pole);
          const AzimuthElevation near = azimuth_elevation(satellite, inside);
          ASSERT_EQ(seen.status, 1) << "the site at the pole is not on the axis";
          ASSERT_EQ(near.status, 1);
          // The sites lie 11 m apart and their up axes 1e-4 degree: seen
          // from 20,000 km and more, the angles differ by about 1e-4 degree,
          // and east and north by at most 11 m plus 1e-4 degree of a range
          // under 30,000 km (52 m). Turned round, they differ by up to 180
          // degrees and 50,000 km.
          EXPECT_LT(azimuth_gap_degrees(seen.azimuth, near.azimuth), 0.01)
              << "satellite at " << lat << ", " << lon;
          EXPECT_NEAR(seen.elevation / kDegree, near.elevation / kDegree, 0.01)
              << "satellite at " << lat << ", " << lon;
          EXPECT_NEAR(seen.relative_enu.east, near.relative_enu.east, 100.0);
          EXPECT_NEAR(seen.relative_enu.north, near.relative_enu.north, 100.0);
          EXPECT_NEAR(seen.relative_enu.up, near.relative_enu.up, 100.0);
        }
      }
    }
  }
}

TEST(AzimuthElevation, ALatitudeBeyondAPoleStaysPastIt) {
  // 90.5 degrees on meridian 0 is 89.5 on meridian 180, as it always was:
  // only a latitude within +-90 is held inside the pole.
  for (double beyond : {90.5, -90.5}) {
    SCOPED_TRACE(beyond);
    const EcefPosition past = geodetic_to_ecef({0.0, beyond, 0.0});
    const EcefPosition mirrored = geodetic_to_ecef({180.0, beyond > 0 ? 89.5 : -89.5, 0.0});
    // Metres: the stored pi's rounding moves both by far less than a millimetre.
    EXPECT_NEAR(past.x, mirrored.x, 1e-3);
    EXPECT_NEAR(past.y, mirrored.y, 1e-3);
    EXPECT_NEAR(past.z, mirrored.z, 1e-3);
  }
}

}  // namespace
