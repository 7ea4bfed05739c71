// `gpsalm sky` at a pole, run as a script runs it: a site at latitude 90 or
// -90 exactly shows a sky (it is not taken for a site on the earth's axis),
// and that sky is the one a hair inside the pole on the same meridian, not
// one turned 180 degrees round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"

namespace {

struct CsvRow {
  double azimuth, elevation, east, north, up;  // degrees, degrees, km, km, km
};

// `gpsalm sky --csv` rows by PRN at the example day's noon, for the site at
// `latitude` on the example's meridian; exit code 0 asked of it.
std::map<int, CsvRow> sky_rows(double latitude) {
  e2e::TempDir dir;
  EXPECT_TRUE(dir.copy_in(e2e::kExampleDir + "/ALMANAC.TXT"));
  char site[160];
  std::snprintf(site, sizeof site, "Pole\n12.8789\n%.4f\n0.0\n0.0\n18\n", latitude);
  EXPECT_TRUE(dir.write_file("SITE.TXT", site));
  e2e::CommandOptions options;
  options.args = {"sky", "--at", "2026-12-24 12:00:00", "--csv"};
  const e2e::CommandResult r = e2e::run_command(dir.path(), options);
  EXPECT_EQ(r.code, 0) << r.describe();
  EXPECT_EQ(r.err.find("AzEl failed"), std::string::npos) << r.describe();
  std::map<int, CsvRow> rows;
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked");
  while (std::getline(lines, line)) {
    int prn = 0;
    CsvRow row{};
    double range = 0.0;
    if (std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf,%lf,%lf", &prn, &row.azimuth, &row.elevation,
                    &row.east, &row.north, &row.up, &range) == 7) {
      rows[prn] = row;
    }
  }
  return rows;
}

TEST(PoleE2e, SkyAtAPoleIsTheSkyJustInsideIt) {
  const struct {
    double pole;
    double inside;
  } cases[] = {{90.0, 89.9999}, {-90.0, -89.9999}};
  for (const auto& c : cases) {
    SCOPED_TRACE("latitude " + std::to_string(c.pole));
    const std::map<int, CsvRow> at_pole = sky_rows(c.pole);
    const std::map<int, CsvRow> inside = sky_rows(c.inside);
    ASSERT_GE(at_pole.size(), 4u);  // half the constellation is up at a pole
    ASSERT_EQ(at_pole.size(), inside.size());
    for (const auto& [prn, row] : at_pole) {
      SCOPED_TRACE("PRN " + std::to_string(prn));
      ASSERT_EQ(inside.count(prn), 1u);
      const CsvRow& near = inside.at(prn);
      // The two sites lie 11 m apart: the angles differ by about 1e-4 degree
      // and east, north and up by well under 0.1 km. Turned round, azimuths
      // differ by 180 degrees and east and north change sign.
      const double gap = std::fabs(std::remainder(row.azimuth - near.azimuth, 360.0));
      EXPECT_LT(gap, 0.01) << row.azimuth << " against " << near.azimuth;
      EXPECT_NEAR(row.elevation, near.elevation, 0.01);
      EXPECT_NEAR(row.east, near.east, 0.1);
      EXPECT_NEAR(row.north, near.north, 0.1);
      EXPECT_NEAR(row.up, near.up, 0.1);
    }
  }
}

}  // namespace
