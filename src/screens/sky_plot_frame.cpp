// The sky plot's frame: circles, compass letters, PRN labels and the figures,
// laid out on a grid of cells and written out as lines.
#include "screens/sky_plot_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "screens/sky_labels.h"
#include "screens/utf8_text.h"

namespace {

// The widest line of the figures beside the plot ("Above horizon: 32 SV's").
constexpr int kPanelWidth = 24;
// First row of the figures below the two time lines.
constexpr int kPanelFirstRow = 3;
// Elevations of the two rings inside the horizon. Degrees.
constexpr double kRingElevations[] = {30.0, 60.0};
constexpr double kZenithDegrees = 90.0;

constexpr char32_t kBlank = U' ';
constexpr char32_t kAsciiCircle = U'.';
constexpr char32_t kAsciiCentre = U'+';
constexpr char32_t kBoxCentre = U'\u253C';  // box drawings light vertical and horizontal
constexpr char32_t kBrailleBlank = U'\u2800';

// Braille dot bits by column (0, 1) and row (0 to 3) of the 2 x 4 dots of a cell.
constexpr unsigned char kBrailleDot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

struct Grid {
  int columns;
  int rows;
  std::vector<char32_t> cells;
  std::vector<unsigned char> dots;  // braille dots per cell, UTF-8 only

  char32_t& at(int row, int column) {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                 static_cast<size_t>(column)];
  }
  bool contains(int row, int column) const {
    return row >= 0 && row < rows && column >= 0 && column < columns - 1;
  }
  void put(int row, int column, char32_t c) {
    if (contains(row, column)) at(row, column) = c;
  }
  // Text from (row, column), cut at the last usable column.
  void text(int row, int column, const char* s) {
    for (; *s != '\0'; ++s, ++column) put(row, column, static_cast<unsigned char>(*s));
  }
  void dot(int x, int y) {
    const int column = x / 2;
    const int row = y / 4;
    if (x < 0 || y < 0 || !contains(row, column)) return;
    dots[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] |=
        kBrailleDot[x % 2][y % 4];
  }
};

// Circles of elevation in ASCII: the cells nearest the ellipse, found by
// columns and by rows so that the flat top and the steep sides have no gaps.
void draw_ascii_circle(Grid* grid, const SkyGeometry& g, double fraction) {
  const double a = g.horizontal_radius * fraction;
  const double b = g.vertical_radius * fraction;
  for (int dx = -static_cast<int>(a); dx <= static_cast<int>(a); ++dx) {
    const double t = dx / a;
    const int dy = static_cast<int>(std::lround(b * std::sqrt(std::max(0.0, 1.0 - t * t))));
    grid->put(g.centre_row - dy, g.centre_column + dx, kAsciiCircle);
    grid->put(g.centre_row + dy, g.centre_column + dx, kAsciiCircle);
  }
  for (int dy = -static_cast<int>(b); dy <= static_cast<int>(b); ++dy) {
    const double t = dy / b;
    const int dx = static_cast<int>(std::lround(a * std::sqrt(std::max(0.0, 1.0 - t * t))));
    grid->put(g.centre_row + dy, g.centre_column - dx, kAsciiCircle);
    grid->put(g.centre_row + dy, g.centre_column + dx, kAsciiCircle);
  }
}

// Circles of elevation in braille: a cell holds 2 x 4 dots, so the dot grid
// is square and the circle round, radius 4 dots per row of radius.
void draw_braille_circle(Grid* grid, const SkyGeometry& g, double fraction) {
  const double xc = 2.0 * g.centre_column + 0.5;
  const double yc = 4.0 * g.centre_row + 1.5;
  const double radius = 4.0 * g.vertical_radius * fraction;
  for (int x = static_cast<int>(std::ceil(xc - radius)); x <= static_cast<int>(xc + radius); ++x) {
    const double d = x - xc;
    const double h = std::sqrt(std::max(0.0, radius * radius - d * d));
    grid->dot(x, static_cast<int>(std::lround(yc - h)));
    grid->dot(x, static_cast<int>(std::lround(yc + h)));
  }
  for (int y = static_cast<int>(std::ceil(yc - radius)); y <= static_cast<int>(yc + radius); ++y) {
    const double d = y - yc;
    const double w = std::sqrt(std::max(0.0, radius * radius - d * d));
    grid->dot(static_cast<int>(std::lround(xc - w)), y);
    grid->dot(static_cast<int>(std::lround(xc + w)), y);
  }
}

void draw_circles(Grid* grid, const SkyGeometry& g, bool utf8) {
  double fractions[1 + std::size(kRingElevations)] = {1.0};
  for (size_t i = 0; i < std::size(kRingElevations); ++i) {
    fractions[i + 1] = (kZenithDegrees - kRingElevations[i]) / kZenithDegrees;
  }
  for (double fraction : fractions) {
    if (utf8) {
      draw_braille_circle(grid, g, fraction);
    } else {
      draw_ascii_circle(grid, g, fraction);
    }
  }
  if (utf8) {
    for (size_t i = 0; i < grid->cells.size(); ++i) {
      if (grid->dots[i] != 0) grid->cells[i] = kBrailleBlank + grid->dots[i];
    }
  }
  grid->put(g.centre_row, g.centre_column, utf8 ? kBoxCentre : kAsciiCentre);
}

// The cells of a line from (row0, column0) to (row1, column1), ends included.
template <typename Put>
void line_cells(int row0, int column0, int row1, int column1, Put put) {
  const int steps = std::max(std::abs(row1 - row0), std::abs(column1 - column0));
  for (int k = 0; k <= steps; ++k) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(k) / steps;
    put(static_cast<int>(std::lround(row0 + t * (row1 - row0))),
        static_cast<int>(std::lround(column0 + t * (column1 - column0))));
  }
}

// The azimuths the horizon's line is drawn through, besides those of its
// points: every degree.
constexpr int kHorizonDrawAzimuths = 360;
constexpr double kFullCircleDegrees = 360.0;

// The site's horizon where it stands above 0 degrees: its elevation at
// every degree of azimuth and at each point's own azimuth,
// the cells of consecutive azimuths joined. At or below 0 it lies on the
// outer circle, which stays as it is.
void draw_horizon(Grid* grid, const SkyGeometry& g, const Horizon& horizon, bool utf8) {
  if (horizon.points.empty()) return;
  std::vector<double> azimuths;
  azimuths.reserve(kHorizonDrawAzimuths + horizon.points.size() + 1);
  for (int k = 0; k < kHorizonDrawAzimuths; ++k) {
    azimuths.push_back(kFullCircleDegrees * k / kHorizonDrawAzimuths);
  }
  for (const HorizonPoint& p : horizon.points) azimuths.push_back(p.azimuth_deg);
  std::sort(azimuths.begin(), azimuths.end());
  azimuths.push_back(azimuths.front() + kFullCircleDegrees);  // round to the first again
  const char32_t mark = utf8 ? kSkyHorizonBox : kSkyHorizonAscii;
  auto put = [&](int row, int column) { grid->put(row, column, mark); };
  for (size_t i = 0; i + 1 < azimuths.size(); ++i) {
    const double from = horizon_elevation(horizon, azimuths[i]);
    const double to = horizon_elevation(horizon, azimuths[i + 1]);
    if (!(from > 0.0) && !(to > 0.0)) continue;
    const SkyCellOffset a = sky_cell_offset(g, azimuths[i], from);
    const SkyCellOffset b = sky_cell_offset(g, azimuths[i + 1], to);
    line_cells(g.centre_row + a.dy, g.centre_column + a.dx, g.centre_row + b.dy,
               g.centre_column + b.dx, put);
  }
}

// The compass letters and the PRNs where place_sky_labels puts them, each
// with a blank cell on either side.
void draw_labels(Grid* grid, const SkyPlotInput& input, SkyFrame* frame) {
  const LabelPlacement placement =
      place_sky_labels(frame->geometry, input.satellites, input.satellite_count);
  for (const PlacedLabel& label : placement.labels) {
    const int last = label.first_column + static_cast<int>(label.text.size()) - 1;
    grid->put(label.row, label.first_column - 1, kBlank);
    grid->put(label.row, last + 1, kBlank);
    grid->text(label.row, label.first_column, label.text.c_str());
    if (label.prn != 0) frame->labels.push_back(SkyLabel{label.prn, label.row, label.first_column});
  }
  frame->labels_left_out = placement.left_out;
}

void dop_line(char* line, size_t size, const char* name, bool valid, double value) {
  if (valid) {
    std::snprintf(line, size, "%s %.2f", name, value);
  } else {
    std::snprintf(line, size, "%s --", name);
  }
}

// "Below mask:" and the like: `label`, then the PRNs, wrapped to `width`
// under the first one.
void add_prn_list(const char* label, const std::vector<int16_t>& prns, int width,
                  std::vector<std::string>* lines) {
  if (prns.empty()) return;
  std::string list = label;
  const size_t indent = list.size();
  for (const int16_t prn : prns) {
    char item[16];
    std::snprintf(item, sizeof item, " %d", prn);
    if (list.size() + std::strlen(item) > static_cast<size_t>(width)) {
      lines->push_back(list);
      list.assign(indent, ' ');
    }
    list += item;
  }
  lines->push_back(list);
}

// The counts (with the satellites whose PRN found no place on the plot, when
// there are any), the mask and the DOP figures, then the PRNs under the mask
// and those unhealthy in the almanac.
std::vector<std::string> panel_lines(const SkyPlotInput& input, int width, int labels_left_out) {
  std::vector<std::string> lines;
  char line[64];
  std::snprintf(line, sizeof line, "Above horizon: %2d SV's", input.satellite_count);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Above mask:    %2d SV's", input.above_mask);
  lines.emplace_back(line);
  if (labels_left_out > 0) {
    std::snprintf(line, sizeof line, "Not shown:     %2d SV's", labels_left_out);
    lines.emplace_back(line);
  }
  const bool horizon = input.horizon != nullptr && !input.horizon->points.empty();
  std::snprintf(line, sizeof line, "Mask: %d deg%s", input.mask_degrees,
                horizon ? " + horizon" : "");
  lines.emplace_back(line);
  lines.emplace_back();
  const DopFigures& d = input.dop;
  dop_line(line, sizeof line, "PDOP", d.valid, d.pdop);
  lines.emplace_back(line);
  dop_line(line, sizeof line, "HDOP", d.valid, d.hdop);
  lines.emplace_back(line);
  dop_line(line, sizeof line, "VDOP", d.valid, d.vdop);
  lines.emplace_back(line);
  dop_line(line, sizeof line, "GDOP", d.valid, d.gdop);
  lines.emplace_back(line);

  std::vector<int16_t> below;
  std::vector<int16_t> unhealthy;
  for (int i = 0; i < input.satellite_count; ++i) {
    const SkySatellite& s = input.satellites[i];
    if (s.masked) below.push_back(s.prn);
    if (!almanac_healthy(s.health)) unhealthy.push_back(s.prn);
  }
  if (!below.empty() || !unhealthy.empty()) lines.emplace_back();
  add_prn_list("Below mask:", below, width, &lines);
  add_prn_list(input.include_unhealthy ? "Unhealthy, used:" : "Unhealthy, not used:", unhealthy,
               width, &lines);
  return lines;
}

// The note's words in lines of at most `width` characters (a word longer than
// that stands alone, to be cut at the window's edge).
std::vector<std::string> wrapped_words(const char* text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  const char* p = text;
  while (*p != '\0') {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    if (end == p) break;
    const std::string word(p, end);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    p = end;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The lines from `first_row` down at `column`, and after them the note
// (a blank line, then its words) when all of it fits above the keys' line.
void draw_column(Grid* grid, const SkyPlotInput& input, int first_row, int column, int width,
                 const std::vector<std::string>& lines) {
  const int last_row = input.rows - 2;  // the keys' line stays clear
  int row = first_row;
  for (const std::string& line : lines) {
    if (row > last_row) return;
    grid->text(row++, column, line.c_str());
  }
  if (input.note == nullptr) return;
  const std::vector<std::string> note = wrapped_words(input.note, static_cast<size_t>(width));
  if (row + static_cast<int>(note.size()) > last_row) return;
  ++row;
  for (const std::string& line : note) grid->text(row++, column, line.c_str());
}


void draw_text(Grid* grid, const SkyPlotInput& input, const SkyFrame& frame) {
  const SkyGeometry& g = frame.geometry;
  if (g.has_plot) {
    const int panel_width = std::max(kPanelWidth, input.columns - 1 - g.panel_column);
    grid->text(0, g.time_column, input.time_line);
    grid->text(1, g.time_column, input.gps_line);
    draw_column(grid, input, kPanelFirstRow, g.panel_column, panel_width,
                panel_lines(input, panel_width, frame.labels_left_out));
  } else {
    // Too small a window for a plot: the figures alone, as many as fit.
    std::vector<std::string> lines = {input.time_line, input.gps_line,
                                      "Window too small for the sky plot"};
    for (std::string& line : panel_lines(input, input.columns - 1, 0)) {
      lines.push_back(std::move(line));
    }
    draw_column(grid, input, 0, 0, input.columns - 1, lines);
  }
  grid->text(input.rows - 1, 0, sky_keys_line(input.include_unhealthy).c_str());
}

void write_lines(Grid* grid, SkyFrame* frame) {
  frame->lines.resize(static_cast<size_t>(grid->rows));
  for (int row = 0; row < grid->rows; ++row) {
    int end = grid->columns;
    while (end > 0 && grid->at(row, end - 1) == kBlank) --end;
    // At most three bytes a cell; written in place, then cut to length.
    std::string& line = frame->lines[static_cast<size_t>(row)];
    line.resize(3 * static_cast<size_t>(end));
    size_t length = 0;
    for (int column = 0; column < end; ++column) {
      length += put_utf8(line.data() + length, grid->at(row, column));
    }
    line.resize(length);
  }
}

}  // namespace

std::string sky_keys_line(bool include_unhealthy) {
  return std::string("+ = Mask up   - = Mask down   u = ") +
         (include_unhealthy ? "Drop unhealthy" : "Use unhealthy") + "   any other Key to Quit";
}

void compose_sky_frame(const SkyPlotInput& input, SkyFrame* frame, SkyBackground* kept) {
  SkyBackground fresh;
  SkyBackground& background = (kept != nullptr) ? *kept : fresh;

  frame->labels.clear();
  frame->labels_left_out = 0;
  frame->geometry = sky_geometry(input.columns, input.rows);
  const int columns = std::max(input.columns, 1);
  const int rows = std::max(input.rows, 1);
  const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  Grid grid{columns, rows, {}, {}};
  if (background.columns != columns || background.rows != rows || background.utf8 != input.utf8 ||
      background.cells.size() != size) {
    grid.cells.assign(size, kBlank);
    grid.dots.assign(input.utf8 ? size : 0, 0);
    if (frame->geometry.has_plot) draw_circles(&grid, frame->geometry, input.utf8);
    background.columns = columns;
    background.rows = rows;
    background.utf8 = input.utf8;
    background.cells = grid.cells;
  } else {
    grid.cells = background.cells;
  }
  if (frame->geometry.has_plot && input.horizon != nullptr) {
    draw_horizon(&grid, frame->geometry, *input.horizon, input.utf8);
  }
  if (frame->geometry.has_plot) draw_labels(&grid, input, frame);
  draw_text(&grid, input, *frame);
  write_lines(&grid, frame);
}
