// The sky plot's frame: circles, compass letters, PRN labels and the figures,
// laid out on a grid of cells and written out as lines.
#include "screens/sky_plot_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "orbit/constants.h"
#include "screens/utf8_text.h"

namespace {

// The widest line of the figures beside the plot ("Above horizon: 32 SV's").
constexpr int kPanelWidth = 24;
// "PC Local Time = " and the 24 characters of the calendar text.
constexpr int kTimeLineWidth = 40;
// First row of the figures below the two time lines.
constexpr int kPanelFirstRow = 3;
// Elevations of the two rings inside the horizon. Degrees.
constexpr double kRingElevations[] = {30.0, 60.0};
constexpr double kZenithDegrees = 90.0;
// PRN labels are at most this wide (PRNs 1 to 32).
constexpr int kLabelWidth = 2;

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

// Cells (columns right, rows down) from the centre at which an azimuth and
// elevation (degrees) fall.
void cell_offset(const SkyGeometry& g, double azimuth_degrees, double elevation_degrees, int* dx,
                 int* dy) {
  const double elevation = std::clamp(elevation_degrees, 0.0, kZenithDegrees);
  const double radius = (kZenithDegrees - elevation) / kZenithDegrees;
  const double azimuth = degrees_to_radians(azimuth_degrees);
  *dx = static_cast<int>(std::lround(g.horizontal_radius * radius * std::sin(azimuth)));
  *dy = -static_cast<int>(std::lround(g.vertical_radius * radius * std::cos(azimuth)));
}

// True when the cell at (dx, dy) from the centre touches the horizon ellipse:
// the point of the cell nearest the centre lies inside it. Every cell that
// cell_offset gives passes.
bool cell_inside(const SkyGeometry& g, int dx, int dy) {
  const double x = std::max(std::abs(dx) - 0.5, 0.0) / g.horizontal_radius;
  const double y = std::max(std::abs(dy) - 0.5, 0.0) / g.vertical_radius;
  return x * x + y * y <= 1.0;
}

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
  g.right_column = 2 * g.horizontal_radius + kLabelWidth - 1;
  g.panel_column = g.right_column + 2;
  g.time_column = std::max(0, std::min(g.panel_column, columns - 1 - kTimeLineWidth));
  const bool rows_fit = 2 * radius + 1 <= rows - 1;  // the keys' line below the plot
  const bool panel_fits = g.panel_column + kPanelWidth <= columns - 1;
  // The time lines on rows 0 and 1 stand clear of any label on those rows,
  // with a blank cell between.
  bool time_fits = true;
  for (int row = 0; row < 2; ++row) {
    const int widest = widest_inside(g, row - g.centre_row);
    if (widest >= 0 && g.centre_column + widest + kLabelWidth + 1 > g.time_column) {
      time_fits = false;
    }
  }
  g.has_plot = rows_fit && panel_fits && time_fits;
  return g;
}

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

// A label's cells on one row, first to last.
struct Span {
  int row;
  int first;
  int last;
};

class LabelPlacer {
 public:
  LabelPlacer(const SkyGeometry& g, Grid* grid) : g_(g), grid_(grid) {}

  bool free(int row, int first, int last) const {
    for (const Span& s : placed_) {
      if (s.row == row && first <= s.last + 1 && s.first <= last + 1) return false;
    }
    return true;
  }

  // A place for a label of `width` whose first cell is at (dx, dy) from the
  // centre: inside the horizon, within the plot's columns, clear of others.
  bool usable(int dx, int dy, int width) const {
    const int row = g_.centre_row + dy;
    const int first = g_.centre_column + dx;
    const int last = first + width - 1;
    if (row < 0 || row > 2 * g_.vertical_radius || first < 0 || last > g_.right_column) {
      return false;
    }
    return cell_inside(g_, dx, dy) && free(row, first, last);
  }

  // Nearest usable place to (dx, dy) by the distance with a row counting as
  // two columns; ties go to the nearer row, then up before down, then left
  // before right. False when there is none.
  bool nearest(int* dx, int* dy, int width) const {
    if (usable(*dx, *dy, width)) return true;
    const int span_x = 2 * g_.horizontal_radius + kLabelWidth;
    const int span_y = 2 * g_.vertical_radius;
    const int largest = span_x * span_x + 4 * span_y * span_y;
    for (int distance = 1; distance <= largest; ++distance) {
      for (int k = 0; 4 * k * k <= distance; ++k) {
        const int rest = distance - 4 * k * k;
        const int step = static_cast<int>(std::lround(std::sqrt(static_cast<double>(rest))));
        if (step * step != rest) continue;
        for (int sy : {-1, 1}) {
          if (k == 0 && sy == 1) continue;
          for (int sx : {-1, 1}) {
            if (step == 0 && sx == 1) continue;
            if (usable(*dx + sx * step, *dy + sy * k, width)) {
              *dx += sx * step;
              *dy += sy * k;
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  // Draws text at (dx, dy) from the centre, blanking the cell on either side.
  void place(int dx, int dy, const char* text) {
    const int row = g_.centre_row + dy;
    const int first = g_.centre_column + dx;
    const int last = first + static_cast<int>(std::strlen(text)) - 1;
    grid_->put(row, first - 1, kBlank);
    grid_->put(row, last + 1, kBlank);
    grid_->text(row, first, text);
    placed_.push_back(Span{row, first, last});
  }

 private:
  const SkyGeometry& g_;
  Grid* grid_;
  std::vector<Span> placed_;
};

// A PRN's digits, at most five and a sign.
void prn_text(int16_t prn, char* text) {
  char digits[8];
  int n = 0;
  int value = prn < 0 ? -prn : prn;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  int k = 0;
  if (prn < 0) text[k++] = '-';
  while (n > 0) text[k++] = digits[--n];
  text[k] = '\0';
}

void draw_labels(Grid* grid, const SkyPlotInput& input, SkyFrame* frame) {
  const SkyGeometry& g = frame->geometry;
  LabelPlacer placer(g, grid);
  const int rv = g.vertical_radius;
  const int rh = g.horizontal_radius;
  placer.place(0, -rv, "N");
  placer.place(rh, 0, "E");
  placer.place(0, rv, "S");
  placer.place(-rh, 0, "W");

  // Highest first: a lower satellite gives way.
  std::vector<const SkySatellite*> order;
  order.reserve(static_cast<size_t>(input.satellite_count));
  for (int i = 0; i < input.satellite_count; ++i) order.push_back(&input.satellites[i]);
  std::stable_sort(order.begin(), order.end(), [](const SkySatellite* a, const SkySatellite* b) {
    return a->elevation_degrees > b->elevation_degrees;
  });
  for (const SkySatellite* s : order) {
    char text[8];
    prn_text(s->prn, text);
    int dx = 0;
    int dy = 0;
    cell_offset(g, s->azimuth_degrees, s->elevation_degrees, &dx, &dy);
    if (!placer.nearest(&dx, &dy, static_cast<int>(std::strlen(text)))) {
      ++frame->labels_left_out;
      continue;
    }
    placer.place(dx, dy, text);
    frame->labels.push_back(SkyLabel{s->prn, g.centre_row + dy, g.centre_column + dx});
  }
}

void dop_line(char* line, size_t size, const char* name, bool valid, double value) {
  if (valid) {
    std::snprintf(line, size, "%s %.2f", name, value);
  } else {
    std::snprintf(line, size, "%s --", name);
  }
}

// The counts, the mask and the DOP figures, then the PRNs under the mask.
std::vector<std::string> panel_lines(const SkyPlotInput& input, int width) {
  std::vector<std::string> lines;
  char line[64];
  std::snprintf(line, sizeof line, "Above horizon: %2d SV's", input.satellite_count);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Above mask:    %2d SV's", input.above_mask);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Mask: %d deg", input.mask_degrees);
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

  std::string below = "Below mask:";
  const size_t indent = below.size();
  bool any = false;
  for (int i = 0; i < input.satellite_count; ++i) {
    if (input.satellites[i].elevation_degrees > input.mask_degrees) continue;
    if (!any) lines.emplace_back();
    any = true;
    std::snprintf(line, sizeof line, " %d", input.satellites[i].prn);
    if (below.size() + std::strlen(line) > static_cast<size_t>(width)) {
      lines.push_back(below);
      below.assign(indent, ' ');
    }
    below += line;
  }
  if (any) lines.push_back(below);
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

constexpr const char* kKeysLine = "+ = Mask up   - = Mask down   any other Key to Quit";

void draw_text(Grid* grid, const SkyPlotInput& input, const SkyGeometry& g) {
  if (g.has_plot) {
    const int panel_width = std::max(kPanelWidth, input.columns - 1 - g.panel_column);
    grid->text(0, g.time_column, input.time_line);
    grid->text(1, g.time_column, input.gps_line);
    draw_column(grid, input, kPanelFirstRow, g.panel_column, panel_width,
                panel_lines(input, panel_width));
  } else {
    // Too small a window for a plot: the figures alone, as many as fit.
    std::vector<std::string> lines = {input.time_line, input.gps_line,
                                      "Window too small for the sky plot"};
    for (std::string& line : panel_lines(input, input.columns - 1)) {
      lines.push_back(std::move(line));
    }
    draw_column(grid, input, 0, 0, input.columns - 1, lines);
  }
  grid->text(input.rows - 1, 0, kKeysLine);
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

SkyGeometry sky_geometry(int columns, int rows) {
  for (int radius = (rows - 2) / 2; radius >= kSkyMinimumRadius; --radius) {
    const SkyGeometry g = geometry_for_radius(columns, rows, radius);
    if (g.has_plot) return g;
  }
  SkyGeometry none{};
  none.has_plot = false;
  return none;
}

void compose_sky_frame(const SkyPlotInput& input, SkyFrame* frame) {
  // The circles depend only on the window and the character set; they are
  // drawn once and copied for every frame after.
  static struct {
    int columns = 0;
    int rows = 0;
    bool utf8 = false;
    std::vector<char32_t> cells;
  } background;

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
  if (frame->geometry.has_plot) draw_labels(&grid, input, frame);
  draw_text(&grid, input, frame->geometry);
  write_lines(&grid, frame);
}
