// The sky plot's label placement.
#include "screens/sky_labels.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows 0 and 1 hold the PC and GPS time lines from time_column.
constexpr int kTimeLineRows = 2;

// A label's cells on one row, first to last.
struct Span {
  int row;
  int first;
  int last;
};

class LabelPlacer {
 public:
  explicit LabelPlacer(const SkyGeometry& g) : g_(g) {}

  // No label already placed on `row` touches [first, last] or the cell on
  // either side of it.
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
    // The time lines' rows: a blank cell before the time (wider labels only
    // reach it; the geometry keeps it clear of a PRN's two digits).
    if (row < kTimeLineRows && last + 1 >= g_.time_column) return false;
    return sky_cell_inside(g_, dx, dy) && free(row, first, last);
  }

  // Nearest usable place to (dx, dy); false when there is none.
  bool nearest(int* dx, int* dy, int width) const {
    if (usable(*dx, *dy, width)) return true;
    const int span_x = 2 * g_.horizontal_radius + kSkyLabelWidth;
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

  void place(int16_t prn, int dx, int dy, std::string text, LabelPlacement* placement) {
    const int row = g_.centre_row + dy;
    const int first = g_.centre_column + dx;
    placed_.push_back(Span{row, first, first + static_cast<int>(text.size()) - 1});
    placement->labels.push_back(PlacedLabel{prn, row, first, std::move(text)});
  }

 private:
  const SkyGeometry& g_;
  std::vector<Span> placed_;
};

}  // namespace

std::string sky_label_text(const SkySatellite& satellite) {
  const std::string prn = std::to_string(satellite.prn);
  return almanac_healthy(satellite.health) ? prn : "(" + prn + ")";
}

LabelPlacement place_sky_labels(const SkyGeometry& g, const SkySatellite* satellites, int count) {
  LabelPlacement placement;
  LabelPlacer placer(g);
  const int rv = g.vertical_radius;
  const int rh = g.horizontal_radius;
  placer.place(0, 0, -rv, "N", &placement);
  placer.place(0, rh, 0, "E", &placement);
  placer.place(0, 0, rv, "S", &placement);
  placer.place(0, -rh, 0, "W", &placement);

  // Highest first: a lower satellite gives way.
  std::vector<const SkySatellite*> order;
  order.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) order.push_back(&satellites[i]);
  std::stable_sort(order.begin(), order.end(), [](const SkySatellite* a, const SkySatellite* b) {
    return a->elevation_degrees > b->elevation_degrees;
  });
  for (const SkySatellite* s : order) {
    std::string text = sky_label_text(*s);
    SkyCellOffset cell = sky_cell_offset(g, s->azimuth_degrees, s->elevation_degrees);
    if (text.front() == '(') --cell.dx;  // the digits at the satellite's cell
    if (!placer.nearest(&cell.dx, &cell.dy, static_cast<int>(text.size()))) {
      ++placement.left_out;
      continue;
    }
    placer.place(s->prn, cell.dx, cell.dy, std::move(text), &placement);
  }
  return placement;
}
