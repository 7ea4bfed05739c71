// DOP against values worked out independently: a closed form for a zenith
// satellite with three at one elevation, singular geometries, and random
// geometries inverted here by the adjugate (cofactors), not by the Cholesky
// factor the program uses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "orbit/dop.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

EnuVector from_angles(double azimuth_degrees, double elevation_degrees) {
  const double az = azimuth_degrees * kDegree;
  const double el = elevation_degrees * kDegree;
  return EnuVector{std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)};
}

struct Expected {
  double gdop, pdop, hdop, vdop;
};

// Zenith plus three satellites at elevation e, 120 degrees apart. With s =
// sin e, c = cos e the normal matrix G^T G is block diagonal:
//   east, north: 3c^2/2 each, no coupling;
//   up and clock: [[1 + 3s^2, -(1 + 3s)], [-(1 + 3s), 4]], determinant 3(1 - s)^2.
// So Q11 = Q22 = 2/(3c^2), Q33 = 4/(3(1 - s)^2), Q44 = (1 + 3s^2)/(3(1 - s)^2).
Expected zenith_and_three(double elevation_degrees) {
  const double s = std::sin(elevation_degrees * kDegree);
  const double c = std::cos(elevation_degrees * kDegree);
  const double q_horizontal = 2.0 / (3.0 * c * c);
  const double q_up = 4.0 / (3.0 * (1.0 - s) * (1.0 - s));
  const double q_clock = (1.0 + 3.0 * s * s) / (3.0 * (1.0 - s) * (1.0 - s));
  return Expected{std::sqrt(2.0 * q_horizontal + q_up + q_clock),
                  std::sqrt(2.0 * q_horizontal + q_up), std::sqrt(2.0 * q_horizontal),
                  std::sqrt(q_up)};
}

std::vector<EnuVector> zenith_and_three_lines(double elevation_degrees, double rotation_degrees) {
  return {from_angles(0.0, 90.0), from_angles(rotation_degrees, elevation_degrees),
          from_angles(rotation_degrees + 120.0, elevation_degrees),
          from_angles(rotation_degrees + 240.0, elevation_degrees)};
}

// 3 x 3 determinant of the rows and columns of m other than (skip_row, skip_column).
long double minor(const std::array<std::array<long double, 4>, 4>& m, int skip_row,
                  int skip_column) {
  long double a[3][3];
  for (int i = 0, r = 0; i < 4; ++i) {
    if (i == skip_row) continue;
    for (int j = 0, c = 0; j < 4; ++j) {
      if (j == skip_column) continue;
      a[r][c++] = m[i][j];
    }
    ++r;
  }
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// DOP by Q = adj(N) / det(N), N = G^T G, in long double.
Expected dop_by_adjugate(const std::vector<EnuVector>& lines) {
  std::array<std::array<long double, 4>, 4> n{};
  for (const EnuVector& s : lines) {
    const long double row[4] = {-s.east, -s.north, -s.up, 1.0L};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) n[i][j] += row[i] * row[j];
    }
  }
  long double det = 0.0L;
  for (int j = 0; j < 4; ++j) det += ((j % 2) ? -1.0L : 1.0L) * n[0][j] * minor(n, 0, j);
  // Diagonal of the inverse: cofactor (i, i) over the determinant.
  long double q[4];
  for (int i = 0; i < 4; ++i) q[i] = minor(n, i, i) / det;
  return Expected{static_cast<double>(std::sqrt(q[0] + q[1] + q[2] + q[3])),
                  static_cast<double>(std::sqrt(q[0] + q[1] + q[2])),
                  static_cast<double>(std::sqrt(q[0] + q[1])),
                  static_cast<double>(std::sqrt(q[2]))};
}

void expect_figures(const DopFigures& got, const Expected& want, double relative) {
  ASSERT_TRUE(got.valid);
  EXPECT_NEAR(got.gdop, want.gdop, relative * want.gdop);
  EXPECT_NEAR(got.pdop, want.pdop, relative * want.pdop);
  EXPECT_NEAR(got.hdop, want.hdop, relative * want.hdop);
  EXPECT_NEAR(got.vdop, want.vdop, relative * want.vdop);
}

TEST(Dop, ZenithAndThreeAtOneElevationMatchTheClosedForm) {
  struct Case {
    double elevation, rotation;
  };
  const Case cases[] = {{0.0, 0.0}, {15.0, 10.0}, {30.0, 0.0}, {45.0, 200.0}, {60.0, 33.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    const std::vector<EnuVector> lines = zenith_and_three_lines(c.elevation, c.rotation);
    // A 4 x 4 inverse of a matrix with condition below 1e3 in double: 1e-12
    // relative leaves room for the rounding of the sines and cosines.
    expect_figures(dilution_of_precision(lines.data(), 4), zenith_and_three(c.elevation), 1e-12);
  }
  // Horizon case by hand: HDOP = VDOP = 2/sqrt(3), PDOP = sqrt(8/3), GDOP = sqrt(3).
  const std::vector<EnuVector> horizon = zenith_and_three_lines(0.0, 0.0);
  const DopFigures d = dilution_of_precision(horizon.data(), 4);
  EXPECT_NEAR(d.gdop, std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(d.pdop, std::sqrt(8.0 / 3.0), 1e-12);
  EXPECT_NEAR(d.hdop, 2.0 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(d.vdop, 2.0 / std::sqrt(3.0), 1e-12);
}

TEST(Dop, GdopAboveOneHundredIsNoFigure) {
  // Three at 80 degrees round the zenith: GDOP about 107 by the closed form,
  // yet the matrix is far from singular. At 75 degrees GDOP is about 47.
  ASSERT_GT(zenith_and_three(80.0).gdop, kDopMaximumGdop);
  ASSERT_LT(zenith_and_three(75.0).gdop, kDopMaximumGdop);
  const std::vector<EnuVector> tight = zenith_and_three_lines(80.0, 0.0);
  EXPECT_FALSE(dilution_of_precision(tight.data(), 4).valid);
  const std::vector<EnuVector> wider = zenith_and_three_lines(75.0, 0.0);
  expect_figures(dilution_of_precision(wider.data(), 4), zenith_and_three(75.0), 1e-9);
}

// Unit vectors v with a . v = d for a unit normal a: a circle of lines of
// sight whose tips lie in one plane (through the site when d = 0).
std::vector<EnuVector> on_plane(EnuVector a, double d, int count) {
  // Two unit vectors spanning the plane normal to a.
  const EnuVector helper = std::fabs(a.up) < 0.9 ? EnuVector{0, 0, 1} : EnuVector{1, 0, 0};
  EnuVector u{a.north * helper.up - a.up * helper.north, a.up * helper.east - a.east * helper.up,
              a.east * helper.north - a.north * helper.east};
  const double length = std::sqrt(u.east * u.east + u.north * u.north + u.up * u.up);
  u = EnuVector{u.east / length, u.north / length, u.up / length};
  const EnuVector w{a.north * u.up - a.up * u.north, a.up * u.east - a.east * u.up,
                    a.east * u.north - a.north * u.east};
  const double r = std::sqrt(1.0 - d * d);
  std::vector<EnuVector> lines;
  for (int k = 0; k < count; ++k) {
    const double t = 0.3 + 2.0 * k / count;  // radians along part of the circle
    lines.push_back(EnuVector{d * a.east + r * (std::cos(t) * u.east + std::sin(t) * w.east),
                              d * a.north + r * (std::cos(t) * u.north + std::sin(t) * w.north),
                              d * a.up + r * (std::cos(t) * u.up + std::sin(t) * w.up)});
  }
  return lines;
}

TEST(Dop, SingularGeometriesGiveNoFigure) {
  const double n = 1.0 / std::sqrt(0.3 * 0.3 + 0.5 * 0.5 + 0.8 * 0.8);
  const EnuVector tilted{0.3 * n, -0.5 * n, 0.8 * n};
  struct Case {
    const char* name;
    std::vector<EnuVector> lines;
  };
  const Case cases[] = {
      {"in the north-up plane (no east component)",
       {from_angles(0, 10), from_angles(0, 40), from_angles(0, 70), from_angles(180, 20),
        from_angles(180, 50)}},
      {"in a tilted plane through the site", on_plane(tilted, 0.0, 6)},
      {"five at one elevation (tips on a horizontal plane)",
       {from_angles(0, 30), from_angles(72, 30), from_angles(144, 30), from_angles(216, 30),
        from_angles(288, 30)}},
      {"tips on a tilted plane", on_plane(tilted, 0.6, 7)},
      {"four copies of one line", std::vector<EnuVector>(4, from_angles(123, 45))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DopFigures d = dilution_of_precision(c.lines.data(), static_cast<int>(c.lines.size()));
    EXPECT_FALSE(d.valid);
    EXPECT_EQ(d.gdop, 0.0);
    EXPECT_EQ(d.pdop, 0.0);
    EXPECT_EQ(d.hdop, 0.0);
    EXPECT_EQ(d.vdop, 0.0);
  }
}

TEST(Dop, FewerThanFourOrNotANumberGiveNoFigure) {
  const std::vector<EnuVector> good = zenith_and_three_lines(30.0, 0.0);
  for (int count = 0; count < 4; ++count) {
    EXPECT_FALSE(dilution_of_precision(good.data(), count).valid) << count;
  }
  std::vector<EnuVector> with_nan = good;
  with_nan[2].north = std::nan("");
  EXPECT_FALSE(dilution_of_precision(with_nan.data(), 4).valid);
  std::vector<EnuVector> with_infinity = good;
  with_infinity.push_back(EnuVector{0.0, HUGE_VAL, 0.0});
  EXPECT_FALSE(dilution_of_precision(with_infinity.data(), 5).valid);
}

TEST(Dop, RandomGeometriesMatchAnIndependentInverse) {
  std::mt19937 random(20250811);
  std::uniform_real_distribution<double> azimuth(0.0, 360.0);
  std::uniform_real_distribution<double> elevation(5.0, 90.0);
  std::uniform_int_distribution<int> count(4, 12);
  int checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<EnuVector> lines;
    const int n = count(random);
    for (int k = 0; k < n; ++k) lines.push_back(from_angles(azimuth(random), elevation(random)));
    const Expected want = dop_by_adjugate(lines);
    const DopFigures got = dilution_of_precision(lines.data(), n);
    SCOPED_TRACE(trial);
    // Near the GDOP limit either answer is defensible.
    if (std::fabs(want.gdop - kDopMaximumGdop) < 1.0) continue;
    if (want.gdop > kDopMaximumGdop) {
      EXPECT_FALSE(got.valid);
      continue;
    }
    // Both inverses are exact to about condition x 1e-16; GDOP below 100
    // keeps the condition below 1e5, so 1e-9 relative is ample.
    expect_figures(got, want, 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 250);
}

TEST(Dop, UnitLineOfSight) {
  const EnuVector u = unit_line_of_sight(EnuVector{3000.0, -4000.0, 12000.0});
  EXPECT_DOUBLE_EQ(u.east, 3.0 / 13.0);
  EXPECT_DOUBLE_EQ(u.north, -4.0 / 13.0);
  EXPECT_DOUBLE_EQ(u.up, 12.0 / 13.0);
  const EnuVector zero = unit_line_of_sight(EnuVector{0.0, 0.0, 0.0});
  EXPECT_EQ(zero.east, 0.0);
  EXPECT_EQ(zero.north, 0.0);
  EXPECT_EQ(zero.up, 0.0);
}

}  // namespace
