// One frame of the sky plot, composed as text lines: a polar plot of the
// satellites above the horizon (north up, east right) beside the time, the
// counts, the mask and the DOP figures. Pure composition, no output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orbit/dop.h"
#include "screens/sky_view.h"

struct SkyPlotInput {
  const SkySatellite* satellites;  // the satellites above the horizon
  int satellite_count;             // how many: the count above the horizon
  const char* time_line;  // "PC Local Time = Mon Aug 11 12:00:00 2025", as key 1 shows it
  const char* gps_line;   // "GPS Week 2379           Secs 151218", as key 1 shows it
  int above_mask;
  DopFigures dop;  // of the satellites above the mask
  int mask_degrees;
  int columns;  // window size, cells
  int rows;
  bool utf8;  // braille circles and box drawing; plain ASCII otherwise
  // The clock-offset note as key 1 shows it ("Note: the PC clock is now
  // UTC+2.00, SITE.TXT says +1.00"), or null for none.
  const char* note = nullptr;
};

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

// A PRN as drawn: its first digit at (row, column).
struct SkyLabel {
  int16_t prn;
  int row;
  int column;
};

struct SkyFrame {
  std::vector<std::string> lines;  // one per window row, trailing blanks dropped
  std::vector<SkyLabel> labels;    // where each satellite's PRN was drawn
  int labels_left_out = 0;         // PRNs that found no free place (tiny windows only)
  SkyGeometry geometry{};
};

// Smallest vertical radius drawn; a window that cannot hold it gets text only.
inline constexpr int kSkyMinimumRadius = 3;

SkyGeometry sky_geometry(int columns, int rows);

// Composes the frame. Each satellite's PRN is drawn where its azimuth and
// elevation fall; two labels on a row keep at least one blank cell between
// them, the compass letters count as labels, and a label that would break
// that is moved to the nearest free cell inside the horizon (a row counting
// as two columns), the satellites taken from the highest elevation down.
// No line is longer than columns - 1 cells.
void compose_sky_frame(const SkyPlotInput& input, SkyFrame* frame);
