// Where the sky plot stands in a window, and where an azimuth and elevation
// fall on it: the cells of a polar plot, north up and east right.
#pragma once

#include <algorithm>
#include <cstdlib>

// Where the plot and the text stand in a window. The horizon circle is
// centred on (centre_row, centre_column); its radius is vertical_radius rows
// and horizontal_radius = 2 x vertical_radius columns, since a cell is about
// twice as tall as it is wide. Zenith at the centre, elevation linear in the
// radius. Rows 0 and 1 hold the time lines from time_column, the other
// figures stand from row 3 at panel_column, the keys on the last row.
// The clock-offset note follows the figures, its words wrapped to the
// panel's width, when all of it fits above the keys.
struct SkyGeometry {
  bool has_plot;  // false: the window is too small for a plot, text only
  int centre_row;
  int centre_column;
  int vertical_radius;
  int horizontal_radius;
  int right_column;  // last column a label may reach
  int time_column;
  int panel_column;
};

// Smallest vertical radius drawn; a window that cannot hold it gets text only.
inline constexpr int kSkyMinimumRadius = 3;
// PRN labels are at most this wide (PRNs 1 to 32).
inline constexpr int kSkyLabelWidth = 2;

// The largest plot that fits `columns` x `rows` beside its figures.
SkyGeometry sky_geometry(int columns, int rows);

// Cells (columns right, rows down) from the centre at which an azimuth and
// elevation (degrees) fall.
struct SkyCellOffset {
  int dx;
  int dy;
};
SkyCellOffset sky_cell_offset(const SkyGeometry& g, double azimuth_degrees,
                              double elevation_degrees);

// True when the cell at (dx, dy) from the centre touches the horizon ellipse:
// the point of the cell nearest the centre lies inside it. Every cell that
// sky_cell_offset gives passes. Inline: the label placer asks it for every
// cell it tries.
inline bool sky_cell_inside(const SkyGeometry& g, int dx, int dy) {
  const double x = std::max(std::abs(dx) - 0.5, 0.0) / g.horizontal_radius;
  const double y = std::max(std::abs(dy) - 0.5, 0.0) / g.vertical_radius;
  return x * x + y * y <= 1.0;
}
