// Where the sky plot's labels stand, checked from the frame's text alone:
// each PRN once, at the cell its azimuth and elevation give or at the
// nearest free place, a blank cell either side, the compass letters at the
// circle's edge. For the unit tests (the composer's geometry) and the
// end-to-end tests (the geometry read from the screen).
//
// What is the test's own: where an azimuth and elevation fall on a polar
// plot (ideal_cells), the labels' properties (one per PRN, a blank cell on
// each side, within the plot's columns, the nearest free place by a distance
// with a row counting as two columns). What is the program's: whether a cell
// is inside the horizon, sky_cell_inside, whose rule
// screens_sky_labels_test.cpp asserts on its own (the cell touches the
// horizon ellipse; every satellite's own cell passes).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "screens/sky_geometry.h"
#include "screens/sky_plot_frame.h"
#include "sky/sky_view.h"
#include "support/sky_test_support.h"

namespace sky_test {

struct Cell {
  int dx, dy;  // from the plot's centre
  bool operator==(const Cell& o) const { return dx == o.dx && dy == o.dy; }
};

struct Run {
  int row, column, width;
};

// The cell an azimuth and elevation give, from the centre: r = (90 - el) / 90
// of the radius, east = r sin(az), north = r cos(az), rounded to whole
// cells. Near a half cell the printed rounding of key 1's angles could tip
// it either way, so both neighbours count.
inline std::vector<Cell> ideal_cells(const SkyGeometry& g, double azimuth, double elevation) {
  const double r = (90.0 - std::clamp(elevation, 0.0, 90.0)) / 90.0;
  const double x = g.horizontal_radius * r * std::sin(azimuth * kDegreeOfArc);
  const double y = g.vertical_radius * r * std::cos(azimuth * kDegreeOfArc);
  auto choices = [](double v) {
    std::vector<int> out{static_cast<int>(std::lround(v))};
    const double frac = v - std::floor(v);
    if (std::fabs(frac - 0.5) < 0.01) {
      out = {static_cast<int>(std::floor(v)), static_cast<int>(std::floor(v)) + 1};
    }
    return out;
  };
  std::vector<Cell> cells;
  for (int dx : choices(x)) {
    for (int north : choices(y)) cells.push_back(Cell{dx, -north});
  }
  return cells;
}

struct LabelChecker {
  const SkyGeometry& g;
  std::vector<Run> occupied;

  // A place a label of `width` may take beside the labels placed so far:
  // within the plot's rows and columns, its first cell inside the horizon
  // (the program's rule), and a blank cell between it and any label on its row.
  bool usable(Cell c, int width) const {
    const int row = g.centre_row + c.dy;
    const int first = g.centre_column + c.dx;
    const int last = first + width - 1;
    if (row < 0 || row > 2 * g.vertical_radius || first < 0 || last > g.right_column) return false;
    if (row < 2 && last + 1 >= g.time_column) return false;  // clear of the time lines
    if (!sky_cell_inside(g, c.dx, c.dy)) return false;
    for (const Run& o : occupied) {
      if (o.row == row && first <= o.column + o.width && o.column <= last + 1) return false;
    }
    return true;
  }
  static int distance(Cell a, Cell b) {
    return (a.dx - b.dx) * (a.dx - b.dx) + 4 * (a.dy - b.dy) * (a.dy - b.dy);
  }
  // Found at its ideal cell, or the ideal cell is taken and no usable cell
  // lies nearer to it than the one found.
  bool placed_right(Cell found, Cell ideal, int width) const {
    if (!usable(found, width)) return false;
    if (found == ideal) return true;
    if (usable(ideal, width)) return false;
    const int d = distance(found, ideal);
    for (int dy = -g.vertical_radius; dy <= g.vertical_radius; ++dy) {
      for (int dx = -g.centre_column; dx <= g.right_column - g.centre_column; ++dx) {
        if (distance(Cell{dx, dy}, ideal) < d && usable(Cell{dx, dy}, width)) return false;
      }
    }
    return true;
  }
};

// Runs of digits inside the plot's box (left of the time lines on rows 0, 1).
inline std::map<int, Run> label_runs(const std::vector<std::u32string>& cells, const SkyGeometry& g,
                                     int* duplicates) {
  std::map<int, Run> runs;
  *duplicates = 0;
  for (int row = 0; row <= 2 * g.vertical_radius && row < static_cast<int>(cells.size()); ++row) {
    const std::u32string& line = cells[static_cast<size_t>(row)];
    const int end =
        std::min<int>(static_cast<int>(line.size()), row < 2 ? g.time_column : g.right_column + 1);
    for (int column = 0; column < end; ++column) {
      if (line[column] < U'0' || line[column] > U'9') continue;
      int value = 0;
      int width = 0;
      while (column + width < static_cast<int>(line.size()) && line[column + width] >= U'0' &&
             line[column + width] <= U'9') {
        value = value * 10 + static_cast<int>(line[column + width] - U'0');
        ++width;
      }
      if (runs.count(value) != 0) ++*duplicates;
      runs[value] = Run{row, column, width};
      column += width;
    }
  }
  return runs;
}

// Every satellite's PRN once, at its cell or the nearest free place, the
// higher satellites first, in parentheses when its almanac health is not 0
// (the digits at the cell); the compass letters at the circle's edge; a
// blank cell on either side of every label.
inline void check_plot(const std::vector<std::string>& lines, const SkyGeometry& g,
                       std::vector<SkySatellite> satellites) {
  ASSERT_TRUE(g.has_plot);
  std::vector<std::u32string> cells;
  for (const std::string& line : lines) cells.push_back(decode_utf8(line));
  cells.resize(std::max<size_t>(cells.size(), static_cast<size_t>(2 * g.vertical_radius + 1)));
  auto at = [&](int row, int column) -> char32_t {
    const std::u32string& line = cells[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(line.size()) ? line[column] : U' ';
  };
  EXPECT_EQ(at(0, g.centre_column), U'N');
  EXPECT_EQ(at(2 * g.vertical_radius, g.centre_column), U'S');
  EXPECT_EQ(at(g.centre_row, 0), U'W');
  EXPECT_EQ(at(g.centre_row, 2 * g.horizontal_radius), U'E');

  int duplicates = 0;
  const std::map<int, Run> runs = label_runs(cells, g, &duplicates);
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(runs.size(), satellites.size());

  LabelChecker checker{g, {}};
  checker.occupied = {{0, g.centre_column, 1},
                      {2 * g.vertical_radius, g.centre_column, 1},
                      {g.centre_row, 0, 1},
                      {g.centre_row, 2 * g.horizontal_radius, 1}};
  std::stable_sort(satellites.begin(), satellites.end(),
                   [](const SkySatellite& a, const SkySatellite& b) {
                     return a.elevation_degrees > b.elevation_degrees;
                   });
  for (const SkySatellite& s : satellites) {
    SCOPED_TRACE("PRN " + std::to_string(s.prn));
    const auto found = runs.find(s.prn);
    ASSERT_NE(found, runs.end());
    const Run& digits = found->second;
    EXPECT_EQ(digits.width, s.prn >= 10 ? 2 : 1);
    // The label: the digits, and the parentheses of an unhealthy satellite.
    const int marks = s.health != 0 ? 1 : 0;
    const Run run{digits.row, digits.column - marks, digits.width + 2 * marks};
    if (marks != 0) {
      EXPECT_EQ(at(run.row, run.column), U'(');
      EXPECT_EQ(at(run.row, run.column + run.width - 1), U')');
    }
    const Cell cell{run.column - g.centre_column, run.row - g.centre_row};
    bool right = false;
    for (Cell ideal : ideal_cells(g, s.azimuth_degrees, s.elevation_degrees)) {
      ideal.dx -= marks;
      right = right || checker.placed_right(cell, ideal, run.width);
    }
    EXPECT_TRUE(right) << "drawn at row " << run.row << " column " << run.column;
    EXPECT_EQ(at(run.row, run.column - 1), U' ');
    EXPECT_EQ(at(run.row, run.column + run.width), U' ');
    checker.occupied.push_back(run);
  }
}

}  // namespace sky_test
