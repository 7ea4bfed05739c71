// The sky plot's label placement, on its own properties: every satellite
// gets one label or is counted as left out, labels on a row keep a blank cell
// between them, each stays inside the horizon and the plot's columns, and no
// free place was nearer its satellite than the one it got. The horizon rule
// these checks (and sky_plot_check.h's) take from the program,
// sky_cell_inside, is checked here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "screens/sky_geometry.h"
#include "screens/sky_labels.h"

namespace {

// Distance on the plot with a row counting as two columns (squared).
int distance_squared(int dx, int dy) { return dx * dx + 4 * dy * dy; }

bool touches(const PlacedLabel& a, int row, int first, int last) {
  const int a_last = a.first_column + static_cast<int>(a.text.size()) - 1;
  return a.row == row && first <= a_last + 1 && a.first_column <= last + 1;
}

// Whether a label of `width` at (dx, dy) from the centre could stand there
// beside `placed`: inside the horizon, within the plot's columns and rows,
// clear of every label with a blank cell between.
bool free_place(const SkyGeometry& g, const std::vector<PlacedLabel>& placed, int dx, int dy,
                int width) {
  const int row = g.centre_row + dy;
  const int first = g.centre_column + dx;
  const int last = first + width - 1;
  if (row < 0 || row > 2 * g.vertical_radius || first < 0 || last > g.right_column) return false;
  if (!sky_cell_inside(g, dx, dy)) return false;
  return std::none_of(placed.begin(), placed.end(),
                      [&](const PlacedLabel& p) { return touches(p, row, first, last); });
}

// sky_cell_inside against what it promises: a cell passes when some point of
// it lies in the horizon ellipse (found here among the cell's points a
// twentieth of a cell apart, its edges among them, so the point nearest the
// centre is one of them), and every cell an azimuth and elevation give passes.
void expect_horizon_rule(const SkyGeometry& g) {
  constexpr int kSteps = 20;
  const double rh = g.horizontal_radius;
  const double rv = g.vertical_radius;
  for (int dy = -g.vertical_radius - 2; dy <= g.vertical_radius + 2; ++dy) {
    for (int dx = -g.horizontal_radius - 3; dx <= g.horizontal_radius + 3; ++dx) {
      bool touches = false;
      for (int i = 0; i <= kSteps && !touches; ++i) {
        for (int j = 0; j <= kSteps && !touches; ++j) {
          const double x = (dx - 0.5 + static_cast<double>(i) / kSteps) / rh;
          const double y = (dy - 0.5 + static_cast<double>(j) / kSteps) / rv;
          touches = x * x + y * y <= 1.0;
        }
      }
      EXPECT_EQ(sky_cell_inside(g, dx, dy), touches) << "cell (" << dx << ", " << dy << ")";
    }
  }
  for (int azimuth = 0; azimuth < 360; ++azimuth) {
    for (int elevation = 0; elevation <= 90; ++elevation) {
      const SkyCellOffset cell = sky_cell_offset(g, azimuth, elevation);
      EXPECT_TRUE(sky_cell_inside(g, cell.dx, cell.dy))
          << "azimuth " << azimuth << ", elevation " << elevation << ": cell (" << cell.dx << ", "
          << cell.dy << ")";
    }
  }
}

std::vector<SkySatellite> random_sky(std::mt19937* random, int count, double low_elevation) {
  std::uniform_real_distribution<double> azimuth(0.0, 360.0);
  std::uniform_real_distribution<double> elevation(low_elevation, 90.0);
  std::vector<SkySatellite> sky;
  for (int k = 0; k < count; ++k) {
    sky.push_back(SkySatellite{static_cast<int16_t>(k + 1), azimuth(*random), elevation(*random)});
  }
  return sky;
}

void check_properties(const SkyGeometry& g, const std::vector<SkySatellite>& sky) {
  const LabelPlacement placement = place_sky_labels(g, sky.data(), static_cast<int>(sky.size()));
  ASSERT_GE(placement.labels.size(), 4u);
  // The compass letters first, where the horizon meets the axes.
  EXPECT_EQ(placement.labels[0].text, "N");
  EXPECT_EQ(placement.labels[1].text, "E");
  EXPECT_EQ(placement.labels[2].text, "S");
  EXPECT_EQ(placement.labels[3].text, "W");

  // One label per PRN, the rest counted as left out.
  std::vector<int> labels_of(sky.size() + 1, 0);
  for (size_t i = 4; i < placement.labels.size(); ++i) {
    const PlacedLabel& label = placement.labels[i];
    ASSERT_GE(label.prn, 1);
    ASSERT_LE(label.prn, static_cast<int>(sky.size()));
    EXPECT_EQ(label.text, std::to_string(label.prn));
    ++labels_of[static_cast<size_t>(label.prn)];
  }
  int placed_prns = 0;
  for (size_t prn = 1; prn <= sky.size(); ++prn) {
    EXPECT_LE(labels_of[prn], 1) << "PRN " << prn;
    placed_prns += labels_of[prn];
  }
  EXPECT_EQ(placed_prns + placement.left_out, static_cast<int>(sky.size()));

  // Replayed in the order placed (the highest satellite first): each label
  // stood at a free place, and no free place was nearer its own cell.
  std::vector<PlacedLabel> before(placement.labels.begin(), placement.labels.begin() + 4);
  for (size_t i = 4; i < placement.labels.size(); ++i) {
    const PlacedLabel& label = placement.labels[i];
    const SkySatellite& s = sky[static_cast<size_t>(label.prn - 1)];
    const SkyCellOffset own = sky_cell_offset(g, s.azimuth_degrees, s.elevation_degrees);
    const int width = static_cast<int>(label.text.size());
    const int dx = label.first_column - g.centre_column;
    const int dy = label.row - g.centre_row;
    EXPECT_TRUE(free_place(g, before, dx, dy, width)) << "PRN " << label.prn;
    const int chosen = distance_squared(dx - own.dx, dy - own.dy);
    for (int ry = -2 * g.vertical_radius; ry <= 2 * g.vertical_radius; ++ry) {
      for (int rx = -2 * g.horizontal_radius - 2; rx <= 2 * g.horizontal_radius + 2; ++rx) {
        if (distance_squared(rx, ry) >= chosen) continue;
        EXPECT_FALSE(free_place(g, before, own.dx + rx, own.dy + ry, width))
            << "PRN " << label.prn << " placed at distance^2 " << chosen << " but (" << own.dx + rx
            << ", " << own.dy + ry << ") was free";
      }
    }
    before.push_back(label);
  }
}

TEST(SkyLabels, HoldTheirPropertiesOnRandomSkies) {
  std::mt19937 random(20261230);
  for (const auto& window : {std::pair{80, 24}, std::pair{55, 14}, std::pair{120, 40}}) {
    const SkyGeometry g = sky_geometry(window.first, window.second);
    ASSERT_TRUE(g.has_plot) << window.first << "x" << window.second;
    expect_horizon_rule(g);
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(std::to_string(window.first) + "x" + std::to_string(window.second) + " trial " +
                   std::to_string(trial));
      // Crowded skies too: everything near the zenith.
      const double low = trial % 4 == 0 ? 70.0 : 0.0;
      check_properties(g, random_sky(&random, 4 + trial % 29, low));
    }
  }
}

// 32 satellites near the zenith in a 55 x 14 window: not all can be placed,
// and those left out are counted.
TEST(SkyLabels, ACrowdedZenithInASmallWindowCountsTheLabelsLeftOut) {
  std::mt19937 random(7);
  const SkyGeometry g = sky_geometry(55, 14);
  ASSERT_TRUE(g.has_plot);
  const std::vector<SkySatellite> sky = random_sky(&random, 32, 85.0);
  const LabelPlacement placement = place_sky_labels(g, sky.data(), 32);
  EXPECT_GT(placement.left_out, 0);
  check_properties(g, sky);
}

TEST(SkyLabels, AnUncrowdedSatelliteStandsAtItsOwnCell) {
  const SkyGeometry g = sky_geometry(80, 24);
  const SkySatellite s{7, 45.0, 45.0};
  const LabelPlacement placement = place_sky_labels(g, &s, 1);
  ASSERT_EQ(placement.labels.size(), 5u);
  const SkyCellOffset own = sky_cell_offset(g, 45.0, 45.0);
  EXPECT_EQ(placement.labels[4].row, g.centre_row + own.dy);
  EXPECT_EQ(placement.labels[4].first_column, g.centre_column + own.dx);
}

}  // namespace
