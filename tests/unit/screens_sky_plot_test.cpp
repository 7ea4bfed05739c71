// The sky plot against the scripted platform: each PRN where key 1's azimuth
// and elevation put it (or at the nearest free place), the counts and DOP
// against key 1's table at the same instant, 32 satellites in 80 x 24, ASCII
// without UTF-8, and the screen's keys and redraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/site.h"
#include "orbit/dop.h"
#include "orbit/gps_time.h"
#include "platform/keyboard.h"
#include "platform/scripted.h"
#include "screens/sky_plot.h"
#include "screens/sky_plot_frame.h"
#include "sky_test_support.h"

namespace {

using sky_test::clock_seconds;
using sky_test::decode_utf8;
using sky_test::split_frames;
using sky_test::split_lines;

// Radians in one degree. Angles here are held in degrees and multiplied by this just before a sine
// or cosine.
constexpr double kDegree = std::numbers::pi / 180.0;

// ---------------------------------------------------------------------------
// Checking where the labels stand, from the frame's text alone.

struct Cell {
  // dy counts screen rows, so it grows downwards: a cell two rows north of the centre has dy = -2.
  int dx, dy;  // from the plot's centre
  bool operator==(const Cell& o) const { return dx == o.dx && dy == o.dy; }
};

// The cells one label covers: its row, its first column and its number of digits. The compass
// letters are held the same way with width 1.
struct Run {
  int row, column, width;
};

// The cell an azimuth and elevation give, from the centre: r = (90 - el) / 90
// of the radius, east = r sin(az), north = r cos(az), rounded to whole
// cells. Near a half cell the printed rounding of key 1's angles could tip
// it either way, so both neighbours count.
std::vector<Cell> ideal_cells(const SkyGeometry& g, double azimuth, double elevation) {
  // Elevation 90 gives 0 (the centre), 45 gives 0.5 and 0 gives 1 (the rim). The clamp keeps an
  // angle below the horizon on the rim instead of beyond it.
  const double r = (90.0 - std::clamp(elevation, 0.0, 90.0)) / 90.0;
  const double x = g.horizontal_radius * r * std::sin(azimuth * kDegree);
  const double y = g.vertical_radius * r * std::cos(azimuth * kDegree);
  // Gives one whole cell, or two when v lies within 0.01 of a half: 3.2 gives {3}, 3.496 gives {3,
  // 4}. The floor also holds for negative values, so -2.5 gives {-3, -2}.
  auto choices = [](double v) {
    std::vector<int> out{static_cast<int>(std::lround(v))};
    const double frac = v - std::floor(v);
    if (std::fabs(frac - 0.5) < 0.01) {
      out = {static_cast<int>(std::floor(v)), static_cast<int>(std::floor(v)) + 1};
    }
    return out;
  };
  std::vector<Cell> cells;
  // Columns and rows are rounded independently, so up to four cells result when both coordinates
  // sit near a half. The sign of north flips here because rows count downwards.
  for (int dx : choices(x)) {
    for (int north : choices(y)) cells.push_back(Cell{dx, -north});
  }
  return cells;
}

// Judges one label at a time against the places already taken. The caller must add each label to
// occupied after judging it, highest satellite first, since the answer depends on what is in the
// list at that moment. The geometry is held by reference and must outlive the checker.
struct LabelChecker {
  const SkyGeometry& g;
  std::vector<Run> occupied;

  // Measures from the cell's edge nearest the centre, not from its middle, so a cell that the
  // ellipse only touches still counts. At dy = 0, dx equal to the horizontal radius passes, and
  // one column more does not. The max keeps the centre column and row at 0, where -0.5 would
  // square to a positive distance.
  bool inside(int dx, int dy) const {
    const double x = std::max(std::abs(dx) - 0.5, 0.0) / g.horizontal_radius;
    const double y = std::max(std::abs(dy) - 0.5, 0.0) / g.vertical_radius;
    return x * x + y * y <= 1.0;
  }
  // Only the label's first cell has to lie inside the circle. Its second digit may cross the rim,
  // but not the plot's right column.
  bool usable(Cell c, int width) const {
    const int row = g.centre_row + c.dy;
    const int first = g.centre_column + c.dx;
    const int last = first + width - 1;
    if (row < 0 || row > 2 * g.vertical_radius || first < 0 || last > g.right_column) return false;
    if (!inside(c.dx, c.dy)) return false;
    for (const Run& o : occupied) {
      // Rejects overlap and also direct contact, which leaves at least one blank between
      // neighbours. With a run on columns 10 and 11, a two-digit label may start at 7 or 13, but
      // not at 8 or 12.
      if (o.row == row && first <= o.column + o.width && o.column <= last + 1) return false;
    }
    return true;
  }
  // A squared distance in which one row weighs as much as two columns, since a terminal cell is
  // about twice as tall as it is wide: one row away and two columns away both give 4.
  static int distance(Cell a, Cell b) {
    return (a.dx - b.dx) * (a.dx - b.dx) + 4 * (a.dy - b.dy) * (a.dy - b.dy);
  }
  // Found at its ideal cell, or the ideal cell is taken and no usable cell
  // lies nearer to it than the one found.
  bool placed_right(Cell found, Cell ideal, int width) const {
    // This also catches a label that overlaps or touches a higher satellite's label, whatever its
    // distance from the ideal cell.
    if (!usable(found, width)) return false;
    if (found == ideal) return true;
    // A label may leave its ideal cell only when that cell is not usable.
    if (usable(ideal, width)) return false;
    const int d = distance(found, ideal);
    // Tries each cell of the plot's box, without relying on the composer's own search order. The
    // comparison is strict, so where several free cells are equally near, any of them is accepted.
    for (int dy = -g.vertical_radius; dy <= g.vertical_radius; ++dy) {
      for (int dx = -g.centre_column; dx <= g.right_column - g.centre_column; ++dx) {
        if (distance(Cell{dx, dy}, ideal) < d && usable(Cell{dx, dy}, width)) return false;
      }
    }
    return true;
  }
};

// Runs of digits inside the plot's box (left of the time lines on rows 0, 1).
std::map<int, Run> label_runs(const std::vector<std::u32string>& cells, const SkyGeometry& g,
                              int* duplicates) {
  // Keyed by the number read. If a number appears twice, the later run replaces the earlier one
  // and the duplicate count goes up, so the caller must check that count as well as the map.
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
      // The scan goes to the end of the line, not to the box's edge, so a number that crosses the
      // edge is read whole and not cut to a shorter, wrong PRN.
      while (column + width < static_cast<int>(line.size()) && line[column + width] >= U'0' &&
             line[column + width] <= U'9') {
        value = value * 10 + static_cast<int>(line[column + width] - U'0');
        ++width;
      }
      if (runs.count(value) != 0) ++*duplicates;
      runs[value] = Run{row, column, width};
      // Together with the loop's own step this also passes over the cell after the run, which is
      // known not to be a digit.
      column += width;
    }
  }
  return runs;
}

// Every satellite's PRN once, at its cell or the nearest free place, the
// higher satellites first; the compass letters at the circle's edge; a blank
// cell on either side of every label.
void check_plot(const std::vector<std::string>& lines, const SkyGeometry& g,
                std::vector<SkySatellite> satellites) {
  // A failed ASSERT leaves only this helper; the calling test carries on with its next case.
  ASSERT_TRUE(g.has_plot);
  std::vector<std::u32string> cells;
  for (const std::string& line : lines) cells.push_back(decode_utf8(line));
  // Pads a short frame with empty rows, because the lookup below checks the column but not the
  // row.
  cells.resize(std::max<size_t>(cells.size(), static_cast<size_t>(2 * g.vertical_radius + 1)));
  // Columns off either end read as blanks, so a label starting in column 0 passes the test for a
  // blank on its left.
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
  // With no duplicates, equal counts mean that no stray number stands in the plot; the lookup of
  // each PRN below then shows that none is missing.
  EXPECT_EQ(runs.size(), satellites.size());

  LabelChecker checker{g, {}};
  // The compass letters are taken from the start, so a satellite whose ideal cell is under the N
  // or the E has to move aside.
  checker.occupied = {{0, g.centre_column, 1},
                      {2 * g.vertical_radius, g.centre_column, 1},
                      {g.centre_row, 0, 1},
                      {g.centre_row, 2 * g.horizontal_radius, 1}};
  // Satellites of equal elevation keep the order they were given in, and the composer is held to
  // the same rule. The rim case, with 32 equal elevations, depends on it. The list is this
  // function's own copy, so the caller's order stays as it was.
  std::stable_sort(satellites.begin(), satellites.end(),
                   [](const SkySatellite& a, const SkySatellite& b) {
                     return a.elevation_degrees > b.elevation_degrees;
                   });
  for (const SkySatellite& s : satellites) {
    SCOPED_TRACE("PRN " + std::to_string(s.prn));
    const auto found = runs.find(s.prn);
    ASSERT_NE(found, runs.end());
    const Run& run = found->second;
    // A leading zero would still parse to the right PRN; the width is what exposes it.
    EXPECT_EQ(run.width, s.prn >= 10 ? 2 : 1);
    const Cell cell{run.column - g.centre_column, run.row - g.centre_row};
    bool right = false;
    // Near a half cell there are several ideal cells, and agreeing with one of them is enough.
    for (const Cell& ideal : ideal_cells(g, s.azimuth_degrees, s.elevation_degrees)) {
      right = right || checker.placed_right(cell, ideal, run.width);
    }
    EXPECT_TRUE(right) << "drawn at row " << run.row << " column " << run.column;
    EXPECT_EQ(at(run.row, run.column - 1), U' ');
    EXPECT_EQ(at(run.row, run.column + run.width), U' ');
    // The place actually drawn is recorded, not the ideal one, so lower satellites are judged
    // against the frame as it stands.
    checker.occupied.push_back(run);
  }
}

// ---------------------------------------------------------------------------
// The live plot at fixed instants against key 1's table.

class SkyPlotTest : public ::testing::Test {
 protected:
  // Clears the scripted platform first, so that no keys or output carry over between tests. A
  // failed ASSERT here makes GoogleTest skip the test body, which would be meaningless without the
  // almanac.
  void SetUp() override {
    scripted_reset();
    ASSERT_TRUE(sky_test::load_almanac(sky_test::kAlmanac, 2025));
    ASSERT_EQ(almanac_table.count, 31);
  }
};

struct InstantCase {
  const char* name;
  double longitude, latitude, hours;
  ClockReading clock;
  int mask;
};
// The sites cover both hemispheres and both signs of longitude, and the masks include 0 and 60,
// the two limits the screen allows.
const InstantCase kInstants[] = {
    {"Boulder, mask 10", -105.27, 40.01, -6.0, {2025, 8, 11, 12, 0, 0}, 10},
    {"Auckland, mask 0", 174.76, -36.85, 12.0, {2025, 8, 12, 6, 0, 0}, 0},
    {"Wettzell, mask 25", 12.8789, 49.1442, 2.0, {2025, 8, 12, 3, 17, 45}, 25},
    {"McMurdo, mask 10", 166.67, -77.85, 12.0, {2025, 8, 13, 20, 41, 3}, 10},
    {"Quito, mask 60", -78.47, -0.18, -5.0, {2025, 8, 10, 7, 5, 0}, 60},
};

// DOP of key 1's rows above the mask, from their printed angles.
DopFigures dop_of_rows(const std::vector<sky_test::TableRow>& rows, int mask) {
  // Unit vectors from the site towards each satellite as east, north and up: azimuth 90 at
  // elevation 0 gives (1, 0, 0).
  std::vector<EnuVector> lines;
  for (const sky_test::TableRow& row : rows) {
    // A satellite exactly at the mask is left out, matching the strict comparison used for the
    // counts.
    if (row.elevation <= mask) continue;
    const double az = row.azimuth * kDegree;
    const double el = row.elevation * kDegree;
    lines.push_back(
        EnuVector{std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)});
  }
  return dilution_of_precision(lines.data(), static_cast<int>(lines.size()));
}

TEST_F(SkyPlotTest, PlotMatchesKey1AtTheSameInstant) {
  for (const InstantCase& c : kInstants) {
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (utf8 ? ", UTF-8" : ", ASCII"));
      sky_test::set_site(c.longitude, c.latitude, 100.0, c.hours, 18);
      // The same clock value goes to key 1 and to the plot, so both describe one instant and can
      // be compared figure by figure.
      const int64_t clock = clock_seconds(c.clock);
      const sky_test::Key1Screen key1 = sky_test::key1_at(clock);
      // A position and clock fix needs four satellites, so fewer would leave little to compare.
      ASSERT_GT(key1.count, 3);
      ASSERT_EQ(key1.rows.size(), static_cast<size_t>(key1.count));

      ASSERT_TRUE(draw_sky_plot_refresh(clock, c.mask, 80, 24, utf8));
      const std::vector<std::string> frames = split_frames(scripted_take_output());
      ASSERT_EQ(frames.size(), 1u);
      const std::vector<std::string> lines = split_lines(frames[0]);
      ASSERT_LE(lines.size(), 24u);
      for (const std::string& line : lines) {
        // One column of the 80 stays free. The line is decoded first because a UTF-8 character can
        // take several bytes but fills one cell here.
        EXPECT_LE(decode_utf8(line).size(), 79u) << line;
        if (!utf8) {
          EXPECT_TRUE(sky_test::all_ascii(line)) << line;
        }
      }

      const SkyGeometry g = sky_geometry(80, 24);
      // The time lines exactly as key 1 shows them.
      EXPECT_EQ(decode_utf8(lines[0]).substr(static_cast<size_t>(g.time_column)),
                decode_utf8(key1.time_line));
      EXPECT_EQ(decode_utf8(lines[1]).substr(static_cast<size_t>(g.time_column)),
                decode_utf8(key1.gps_line));

      std::vector<SkySatellite> satellites;
      int above_mask = 0;
      // Built in the order of key 1's rows, so the check further down covers the order of the PRNs
      // as well as their presence.
      std::string below = "Below mask:";
      for (const sky_test::TableRow& row : key1.rows) {
        // These are key 1's printed, rounded angles, which is why the position check allows for
        // either neighbour near a half cell.
        satellites.push_back(
            SkySatellite{static_cast<int16_t>(row.prn), row.azimuth, row.elevation});
        if (row.elevation > c.mask) {
          ++above_mask;
        } else {
          below += " " + std::to_string(row.prn);
        }
      }
      check_plot(lines, g, satellites);

      char text[64];
      std::snprintf(text, sizeof text, "Above horizon: %2d SV's", key1.count);
      EXPECT_NE(frames[0].find(text), std::string::npos) << text;
      std::snprintf(text, sizeof text, "Above mask:    %2d SV's", above_mask);
      EXPECT_NE(frames[0].find(text), std::string::npos) << text;
      std::snprintf(text, sizeof text, "Mask: %d deg", c.mask);
      EXPECT_NE(frames[0].find(text), std::string::npos) << text;
      // Only a list shorter than 32 characters is looked for as one piece. The heading takes 11
      // and each two-digit PRN adds 3, so six of them (29) are checked and seven (32) are not.
      if (above_mask < key1.count && below.size() < 32) {
        EXPECT_NE(frames[0].find(below), std::string::npos) << below;
      }

      // Figures are compared to within 0.006: up to 0.005 from printing to two decimals, and 0.001
      // for the rounded angles.
      const DopFigures want = dop_of_rows(key1.rows, c.mask);
      const struct {
        const char* name;
        double value;
      } figures[] = {
          {"PDOP", want.pdop}, {"HDOP", want.hdop}, {"VDOP", want.vdop}, {"GDOP", want.gdop}};
      for (const auto& f : figures) {
        const std::string shown = sky_test::value_after(lines, f.name);
        // Whether a figure exists at all is decided by key 1's rows; the plot must then show
        // dashes, and there is no number to compare.
        if (!want.valid) {
          EXPECT_EQ(shown, "--") << f.name;
          continue;
        }
        // Printed to 0.01; key 1's angles, printed to 0.01 degree, move the
        // figures by far less than 0.001.
        EXPECT_NEAR(std::atof(shown.c_str()), f.value, 0.006) << f.name << " " << shown;
      }
    }
  }
}

TEST_F(SkyPlotTest, TooFewSatellitesAboveTheMaskShowNoFigure) {
  sky_test::set_site(-105.27, 40.01, 1655.0, -6.0, 18);
  ASSERT_TRUE(draw_sky_plot_refresh(clock_seconds({2025, 8, 11, 12, 0, 0}), 60, 80, 24, false));
  // The at(0) throws if no frame was drawn, so the test fails there instead of reading past an
  // empty vector.
  const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
  for (const char* name : {"PDOP", "HDOP", "VDOP", "GDOP"}) {
    EXPECT_EQ(sky_test::value_after(lines, name), "--") << name;
  }
}

TEST_F(SkyPlotTest, SiteOnThePolarAxisShowsTheFailureAndWaitsForAKey) {
  sky_test::set_site(0.0, 90.0, 0.0, 0.0, 18);
  // With x and y both zero, east and north have no direction, so no azimuth can be found. They are
  // written by hand because the cosine of 90 degrees is not exactly zero in floating point.
  site.ecef = EcefPosition{0.0, 0.0, 6356752.3};
  scripted_push_key('x');  // typed before: discarded
  scripted_push_key('a', 1);
  scripted_push_key('b', 1);
  run_sky_plot();
  const std::string output = scripted_take_output();
  ASSERT_EQ(split_frames(output).size(), 1u);
  EXPECT_NE(output.find("\n\nSat AzEl failed for PRN  1\n\nPress any key to continue..."),
            std::string::npos)
      << output;
  // 'a' ended the screen; 'b' is left for the menu.
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 'b');
}

// ---------------------------------------------------------------------------
// The screen: a frame per second and per mask change, the keys.

struct Frame {
  std::string time;
  int mask;
};

// Reduces each frame to its clock text and mask. A missing time stays empty and a missing mask
// stays -1, which no real frame shows, so either one fails the comparisons in the tests.
std::vector<Frame> frames_of(const std::string& output) {
  std::vector<Frame> frames;
  for (const std::string& text : split_frames(output)) {
    Frame f{"", -1};
    const size_t time = text.find("PC Local Time = ");
    // The heading is 16 characters long and a time such as "Mon Aug 11 12:00:00 2025" is 24.
    if (time != std::string::npos) f.time = text.substr(time + 16, 24);
    const size_t mask = text.find("Mask: ");
    // The heading is 6 characters long, and atoi stops at the blank before "deg". The capital M
    // keeps the search from matching the "Above mask:" line.
    if (mask != std::string::npos) f.mask = std::atoi(text.c_str() + mask + 6);
    frames.push_back(f);
  }
  return frames;
}

// Expects eight frames: the opening one, four for the seconds that pass and three for the mask
// keys. A mask key redraws within the same second, so 12:00:01 appears first with 10 and then with
// 11.
TEST_F(SkyPlotTest, RedrawsEachSecondAndAtEachMaskChange) {
  sky_test::set_site(-105.27, 40.01, 1655.0, -6.0, 18);
  scripted_set_clock({2025, 8, 11, 12, 0, 0});
  scripted_push_key('q');  // typed before the screen: discarded
  scripted_push_key('+', 1);
  scripted_push_key('+', 2);
  scripted_push_key('-', 3);
  scripted_push_key('q', 4);
  run_sky_plot();
  const std::vector<Frame> frames = frames_of(scripted_take_output());
  const std::vector<std::pair<std::string, int>> want = {
      {"Mon Aug 11 12:00:00 2025", 10}, {"Mon Aug 11 12:00:01 2025", 10},
      {"Mon Aug 11 12:00:01 2025", 11}, {"Mon Aug 11 12:00:02 2025", 11},
      {"Mon Aug 11 12:00:02 2025", 12}, {"Mon Aug 11 12:00:03 2025", 12},
      {"Mon Aug 11 12:00:03 2025", 11}, {"Mon Aug 11 12:00:04 2025", 11}};
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same counter.
  ASSERT_EQ(frames.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(frames[i].time, want[i].first) << i;
    EXPECT_EQ(frames[i].mask, want[i].second) << i;
  }
  // 'q' returned at once: no further wait for a second.
  EXPECT_EQ(scripted_sleep_count(), 4);
}

TEST_F(SkyPlotTest, MaskStaysWithinZeroToSixty) {
  sky_test::set_site(-105.27, 40.01, 1655.0, -6.0, 18);
  struct Case {
    int key, presses, last_mask;
  };
  // The mask starts at 10, so 50 presses up reach 60 and 10 presses down reach 0. Both cases press
  // five times more to push against the limit.
  for (const Case& c : {Case{'+', 55, 60}, Case{'-', 15, 0}}) {
    scripted_reset();
    for (int i = 0; i < c.presses; ++i) scripted_push_key(c.key, 1);
    scripted_push_key(kKeyEscape, 1);
    run_sky_plot();
    const std::vector<Frame> frames = frames_of(scripted_take_output());
    // The opening frame, the one after the first second, and one for each press. Presses at the
    // limit redraw too, although the mask no longer changes; Escape adds no frame.
    ASSERT_EQ(frames.size(), static_cast<size_t>(2 + c.presses));
    int highest = 0;
    // Starts above any allowed mask so that the first frame replaces it. A frame without a mask
    // reads as -1 and fails the lower limit.
    int lowest = 100;
    for (const Frame& f : frames) {
      highest = std::max(highest, f.mask);
      lowest = std::min(lowest, f.mask);
    }
    EXPECT_EQ(frames.back().mask, c.last_mask);
    EXPECT_LE(highest, 60);
    EXPECT_GE(lowest, 0);
  }
}

TEST_F(SkyPlotTest, FunctionKeyReturnsLikeAnyOtherKey) {
  sky_test::set_site(-105.27, 40.01, 1655.0, -6.0, 18);
  scripted_push_key(kKeySpecial + 3, 1);
  scripted_push_key('+', 1);
  run_sky_plot();
  // The function key ended the screen; the '+' typed with it was dropped.
  const std::vector<Frame> frames = frames_of(scripted_take_output());
  // The opening frame and the one after the first second; the function key itself draws nothing.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back().mask, 10);
  EXPECT_EQ(scripted_sleep_count(), 1);
}

// ---------------------------------------------------------------------------
// The frame composer on its own: many satellites, crowding, window sizes.

std::vector<SkySatellite> random_sky(int count, unsigned seed) {
  // A fixed seed makes the sky the same on each run. The standard fixes the engine's sequence but
  // not the distributions', so another standard library may give different angles.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> azimuth(0.0, 360.0);
  std::uniform_real_distribution<double> elevation(0.0, 90.0);
  std::vector<SkySatellite> sky;
  for (int prn = 1; prn <= count; ++prn) {
    // Braces evaluate their contents from left to right, so the azimuth is always drawn before the
    // elevation.
    sky.push_back(SkySatellite{static_cast<int16_t>(prn), azimuth(random), elevation(random)});
  }
  return sky;
}

// Runs the composer with no clock, site or keys. The default DOP figures are fixed and unrelated
// to the sky, so tests can expect exact text: PDOP 1.85 and GDOP 2.10.
SkyFrame compose(const std::vector<SkySatellite>& sky, int columns, int rows, bool utf8,
                 int mask = 10, DopFigures dop = {true, 2.1, 1.85, 0.98, 1.57}) {
  int above_mask = 0;
  for (const SkySatellite& s : sky) above_mask += s.elevation_degrees > mask ? 1 : 0;
  // The input points into the caller's vector, which therefore has to stay alive and unchanged
  // until the composer returns.
  const SkyPlotInput input{sky.data(),
                           static_cast<int>(sky.size()),
                           "PC Local Time = Mon Aug 11 12:00:00 2025",
                           "GPS Week 2379           Secs 151218",
                           static_cast<int>(sky.size()),
                           above_mask,
                           dop,
                           mask,
                           columns,
                           rows,
                           utf8};
  SkyFrame frame;
  compose_sky_frame(input, &frame);
  return frame;
}

TEST(SkyPlotFrame, ThirtyTwoSatellitesFitEveryWindowReadably) {
  struct Case {
    const char* name;
    std::vector<SkySatellite> sky;
  };
  std::vector<SkySatellite> crowded = random_sky(24, 7);
  // Eight more within two degrees of one point: collisions.
  for (int k = 0; k < 8; ++k) {
    // Azimuths run from 200 to 201.75 and elevations from 40 to 41.4, so the ideal cells coincide
    // or touch and most of these labels have to move.
    crowded.push_back(SkySatellite{static_cast<int16_t>(25 + k), 200.0 + 0.25 * k, 40.0 + 0.2 * k});
  }
  std::vector<SkySatellite> rim;  // all just above the horizon, 11.25 degrees apart
  for (int k = 0; k < 32; ++k) {
    rim.push_back(SkySatellite{static_cast<int16_t>(k + 1), 11.25 * k, 0.5});
  }
  // Each sky holds 32 satellites numbered 1 to 32, which the label counts below rely on.
  const Case cases[] = {{"random", random_sky(32, 1)},
                        {"random again", random_sky(32, 2)},
                        {"crowded", crowded},
                        {"rim", rim}};
  const std::pair<int, int> windows[] = {{80, 24}, {100, 30}, {132, 43}};
  for (const Case& c : cases) {
    for (const auto& [columns, rows] : windows) {
      for (bool utf8 : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(columns) + "x" +
                     std::to_string(rows) + (utf8 ? " UTF-8" : " ASCII"));
        const SkyFrame frame = compose(c.sky, columns, rows, utf8);
        ASSERT_EQ(frame.lines.size(), static_cast<size_t>(rows));
        for (const std::string& line : frame.lines) {
          EXPECT_LE(decode_utf8(line).size(), static_cast<size_t>(columns - 1)) << line;
          if (!utf8) {
            EXPECT_TRUE(sky_test::all_ascii(line)) << line;
          }
        }
        // A composer that dropped a label it could not place would report it here; all 32 must fit
        // even in the smallest of these windows.
        EXPECT_EQ(frame.labels_left_out, 0);
        EXPECT_EQ(frame.labels.size(), 32u);
        check_plot(frame.lines, frame.geometry, c.sky);
        EXPECT_NE(sky_test::value_after(frame.lines, "Above horizon:"), "");
        EXPECT_EQ(sky_test::value_after(frame.lines, "PDOP"), "1.85");
        EXPECT_EQ(sky_test::value_after(frame.lines, "GDOP"), "2.10");
      }
    }
  }
}

TEST(SkyPlotFrame, CollidingLabelsMoveTheLowerOne) {
  struct Case {
    const char* name;
    std::vector<SkySatellite> sky;
  };
  // The first two cases hold the same pair in both orders. PRN 5 and PRN 31 fall on compass
  // letters. PRN 1 and PRN 2 both round to the centre cell, although their azimuths are opposite.
  const Case cases[] = {
      {"same cell", {{12, 45.0, 45.0}, {7, 45.3, 44.8}}},
      {"lower one given first", {{7, 45.3, 44.8}, {12, 45.0, 45.0}}},
      {"neighbours on a row", {{21, 90.0, 50.0}, {22, 92.5, 50.0}, {23, 95.0, 50.0}}},
      {"on the N", {{5, 0.0, 0.5}}},
      {"on the E", {{31, 90.0, 0.0}}},
      {"at the zenith", {{1, 0.0, 90.0}, {2, 180.0, 89.0}, {3, 90.0, 88.5}}},
  };
  for (const Case& c : cases) {
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (utf8 ? " UTF-8" : " ASCII"));
      const SkyFrame frame = compose(c.sky, 80, 24, utf8);
      check_plot(frame.lines, frame.geometry, c.sky);
    }
  }
  // The higher satellite keeps its cell, whichever comes first.
  for (const Case& c : {cases[0], cases[1]}) {
    const SkyFrame frame = compose(c.sky, 80, 24, false);
    const SkyGeometry& g = frame.geometry;
    const double r = (90.0 - 45.0) / 90.0;
    const int row = g.centre_row -
                    static_cast<int>(std::lround(g.vertical_radius * r * std::cos(45 * kDegree)));
    const int column =
        g.centre_column +
        static_cast<int>(std::lround(g.horizontal_radius * r * std::sin(45 * kDegree)));
    // Cutting by byte offset works because these frames are composed in ASCII, where one byte is
    // one cell.
    EXPECT_EQ(frame.lines[static_cast<size_t>(row)].substr(static_cast<size_t>(column), 2), "12")
        << c.name;
  }
}

TEST(SkyPlotFrame, AsciiWithoutUtf8AndBrailleWithIt) {
  const std::vector<SkySatellite> sky = random_sky(12, 3);
  const SkyFrame ascii = compose(sky, 80, 24, false);
  const SkyFrame braille = compose(sky, 80, 24, true);
  std::string all_ascii;
  std::string all_braille;
  for (const std::string& line : ascii.lines) all_ascii += line;
  for (const std::string& line : braille.lines) all_braille += line;
  EXPECT_TRUE(sky_test::all_ascii(all_ascii));
  EXPECT_NE(all_ascii.find('.'), std::string::npos);  // the circles
  EXPECT_NE(all_ascii.find('+'), std::string::npos);  // the zenith
  int braille_cells = 0;
  // U+2800 to U+28FF is Unicode's block of Braille patterns.
  for (char32_t c : decode_utf8(all_braille)) braille_cells += (c >= 0x2800 && c <= 0x28FF) ? 1 : 0;
  EXPECT_GT(braille_cells, 100);
  // The labels stand in the same places either way.
  ASSERT_EQ(ascii.labels.size(), braille.labels.size());
  // Compares by index, so both modes must list the labels in the same order as well as in the same
  // places.
  for (size_t i = 0; i < ascii.labels.size(); ++i) {
    EXPECT_EQ(ascii.labels[i].prn, braille.labels[i].prn);
    EXPECT_EQ(ascii.labels[i].row, braille.labels[i].row);
    EXPECT_EQ(ascii.labels[i].column, braille.labels[i].column);
  }
}

TEST(SkyPlotFrame, NoFigureAndSmallWindows) {
  const std::vector<SkySatellite> sky = random_sky(6, 4);
  // The first field marks the figures as not valid; the zeros after it must not be printed as if
  // they were results.
  const SkyFrame none = compose(sky, 80, 24, false, 10, DopFigures{false, 0, 0, 0, 0});
  for (const char* name : {"PDOP", "HDOP", "VDOP", "GDOP"}) {
    EXPECT_EQ(sky_test::value_after(none.lines, name), "--") << name;
  }
  // Too small for a plot: the figures alone, cut to the window.
  const SkyFrame small = compose(sky, 40, 12, false);
  EXPECT_FALSE(small.geometry.has_plot);
  EXPECT_TRUE(small.labels.empty());
  ASSERT_EQ(small.lines.size(), 12u);
  // Plain byte length is enough here, since the frame is ASCII and has one byte per cell.
  for (const std::string& line : small.lines) EXPECT_LE(line.size(), 39u) << line;
  EXPECT_EQ(small.lines[2], "Window too small for the sky plot");
  EXPECT_EQ(sky_test::value_after(small.lines, "PDOP"), "1.85");
  // The smallest plot that fits still has its letters and labels.
  const SkyFrame least = compose(sky, 56, 9, false);
  ASSERT_TRUE(least.geometry.has_plot);
  EXPECT_EQ(least.geometry.vertical_radius, kSkyMinimumRadius);
}

TEST(SkyPlotLocale, Utf8ComesFromTheLocaleEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved_value = saved != nullptr ? saved : "";
  // LC_ALL overrides LC_CTYPE and LANG, so the outcome does not depend on the rest of the
  // environment. The locale has to be determined afresh at each call for the three checks to
  // differ.
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_TRUE(locale_is_utf8());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(locale_is_utf8());
  // The name ends in UTF-8 but no such locale exists, so judging by the name alone would give the
  // wrong answer.
  setenv("LC_ALL", "no_such_locale.UTF-8", 1);
  EXPECT_FALSE(locale_is_utf8());
  // Puts the variable back for later tests, and removes it if it was not set before, since an
  // empty value is not the same as none. The checks above are EXPECTs, so a failed one does not
  // skip this step.
  if (saved != nullptr) {
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
