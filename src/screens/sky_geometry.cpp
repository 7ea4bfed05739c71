// The sky plot's place in the window and its cells.
#include "screens/sky_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbit/constants.h"

namespace {

// The widest line of the figures beside the plot ("Above horizon: 32 SV's").
constexpr int kPanelWidth = 24;
// "PC Local Time = " and the 24 characters of the calendar text.
constexpr int kTimeLineWidth = 40;
constexpr double kZenithDegrees = 90.0;

// Largest dx of a cell inside the horizon on the row dy from the centre.
int widest_inside(const SkyGeometry& g, int dy) {
  const double y = std::max(std::abs(dy) - 0.5, 0.0) / g.vertical_radius;
  if (y > 1.0) return -1;
  return static_cast<int>(std::floor(0.5 + g.horizontal_radius * std::sqrt(1.0 - y * y)));
}

// The geometry for a vertical radius, or has_plot false when it does not fit.
SkyGeometry geometry_for_radius(int columns, int rows, int radius) {
  SkyGeometry g{};
  g.vertical_radius = radius;
  g.horizontal_radius = 2 * radius;
  g.centre_row = radius;
  g.centre_column = g.horizontal_radius;
  g.right_column = 2 * g.horizontal_radius + kSkyLabelWidth - 1;
  g.panel_column = g.right_column + 2;
  g.time_column = std::max(0, std::min(g.panel_column, columns - 1 - kTimeLineWidth));
  const bool rows_fit = 2 * radius + 1 <= rows - 1;  // the keys' line below the plot
  const bool panel_fits = g.panel_column + kPanelWidth <= columns - 1;
  // The time lines on rows 0 and 1 stand clear of any label on those rows,
  // with a blank cell between.
  bool time_fits = true;
  for (int row = 0; row < 2; ++row) {
    const int widest = widest_inside(g, row - g.centre_row);
    if (widest >= 0 && g.centre_column + widest + kSkyLabelWidth + 1 > g.time_column) {
      time_fits = false;
    }
  }
  g.has_plot = rows_fit && panel_fits && time_fits;
  return g;
}

}  // namespace

SkyGeometry sky_geometry(int columns, int rows) {
  for (int radius = (rows - 2) / 2; radius >= kSkyMinimumRadius; --radius) {
    const SkyGeometry g = geometry_for_radius(columns, rows, radius);
    if (g.has_plot) return g;
  }
  SkyGeometry none{};
  none.has_plot = false;
  return none;
}

SkyCellOffset sky_cell_offset(const SkyGeometry& g, double azimuth_degrees,
                              double elevation_degrees) {
  const double elevation = std::clamp(elevation_degrees, 0.0, kZenithDegrees);
  const double radius = (kZenithDegrees - elevation) / kZenithDegrees;
  const double azimuth = degrees_to_radians(azimuth_degrees);
  return SkyCellOffset{
      static_cast<int>(std::lround(g.horizontal_radius * radius * std::sin(azimuth))),
      -static_cast<int>(std::lround(g.vertical_radius * radius * std::cos(azimuth)))};
}
