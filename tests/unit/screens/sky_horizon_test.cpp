// The site's horizon on the sky plot: a line of its own character where the
// horizon stands above 0 degrees, none where it does not, under the labels;
// the satellites behind it masked and listed below the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "screens/sky_geometry.h"
#include "screens/sky_plot_frame.h"
#include "sky/horizon.h"
#include "sky/sky_view.h"
#include "support/sky_test_support.h"

namespace {

using sky_test::decode_utf8;

SkyFrame compose_with(const Horizon& horizon, const std::vector<SkySatellite>& sky, bool utf8) {
  SkyPlotInput input{sky.data(),
                     static_cast<int>(sky.size()),
                     "PC Local Time = Mon Aug 11 12:00:00 2025",
                     "GPS Week 2379           Secs 151218",
                     0,
                     DopFigures{false, 0, 0, 0, 0},
                     10,
                     80,
                     24,
                     utf8};
  input.horizon = &horizon;
  SkyFrame frame;
  compose_sky_frame(input, &frame);
  return frame;
}

char32_t cell_at(const SkyFrame& frame, int row, int column) {
  const std::u32string line = decode_utf8(frame.lines.at(static_cast<size_t>(row)));
  return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : U' ';
}

int count_of(const SkyFrame& frame, char32_t mark) {
  int count = 0;
  for (const std::string& line : frame.lines) {
    for (char32_t c : decode_utf8(line)) count += c == mark ? 1 : 0;
  }
  return count;
}

// A horizon of 45 degrees from azimuth 0 to 180 and 0 from 190 to 350: the
// line stands at 45 degrees over the eastern half, falls to the outer
// circle on either side, and the western half has none.
TEST(SkyPlotHorizon, DrawnWhereItStandsAboveZeroDegrees) {
  const Horizon horizon = read_horizon_text("0 45\n180 45\n190 0\n350 0\n").horizon;
  ASSERT_EQ(horizon.points.size(), 4u);
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const char32_t mark = utf8 ? kSkyHorizonBox : kSkyHorizonAscii;
    const SkyFrame frame = compose_with(horizon, {}, utf8);
    const SkyGeometry& g = frame.geometry;
    ASSERT_TRUE(g.has_plot);
    for (int azimuth = 5; azimuth <= 175; azimuth += 10) {
      const SkyCellOffset cell = sky_cell_offset(g, azimuth, 45.0);
      EXPECT_EQ(cell_at(frame, g.centre_row + cell.dy, g.centre_column + cell.dx), mark)
          << "azimuth " << azimuth;
    }
    // Nothing in the western half but the falls just west of north and
    // south (from 350 to 0 and from 180 to 190 degrees), within 4 columns
    // of the centre's.
    for (int row = 0; row < static_cast<int>(frame.lines.size()); ++row) {
      for (int column = 0; column < g.centre_column - 4; ++column) {
        EXPECT_NE(cell_at(frame, row, column), mark) << row << "," << column;
      }
    }
    // No horizon: no mark at all.
    EXPECT_EQ(count_of(compose_with(Horizon{}, {}, utf8), mark), 0);
    EXPECT_GT(count_of(frame, mark), 30);
  }
}

// A label stands over the line, a blank cell either side, and the panel
// says the mask has a horizon; a satellite masked by it is listed below the mask.
TEST(SkyPlotHorizon, LabelsStandOverTheLineAndMaskedSatellitesAreListed) {
  const Horizon horizon = read_horizon_text("0 45\n").horizon;
  SkySatellite behind{7, 90.0, 45.0};
  behind.masked = true;
  const SkySatellite above{12, 270.0, 50.0};
  const SkyFrame frame = compose_with(horizon, {behind, above}, false);
  const SkyGeometry& g = frame.geometry;
  const SkyCellOffset cell = sky_cell_offset(g, 90.0, 45.0);
  EXPECT_EQ(cell_at(frame, g.centre_row + cell.dy, g.centre_column + cell.dx), U'7');
  EXPECT_EQ(cell_at(frame, g.centre_row + cell.dy, g.centre_column + cell.dx - 1), U' ');
  EXPECT_EQ(cell_at(frame, g.centre_row + cell.dy, g.centre_column + cell.dx + 1), U' ');
  std::string text;
  for (const std::string& line : frame.lines) text += line + "\n";
  EXPECT_NE(text.find("Mask: 10 deg + horizon\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Below mask: 7\n"), std::string::npos) << text;
}

}  // namespace
