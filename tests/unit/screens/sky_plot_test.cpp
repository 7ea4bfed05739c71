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
#include "input/session.h"
#include "input/site.h"
#include "orbit/dop.h"
#include "orbit/gps_time.h"
#include "platform/keyboard.h"
#include "screens/sky_geometry.h"
#include "screens/sky_plot.h"
#include "screens/sky_plot_frame.h"
#include "support/sky_plot_check.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"

namespace {

using sky_test::check_plot;
using sky_test::decode_utf8;
using sky_test::split_frames;
using sky_test::split_lines;

// Turns degrees into radians for the one test that works out a label's cell with its own cosine
// and sine instead of asking sky_cell_offset.
constexpr double kDegree = std::numbers::pi / 180.0;

// ---------------------------------------------------------------------------
// The live plot at fixed instants against key 1's table.

class SkyPlotTest : public ::testing::Test {
 protected:
  // The scripted platform is reached through free functions, so its keys, clock and output outlast
  // a test unless they are reset here. A fatal failure in SetUp keeps the test body from running,
  // so no test goes on with a half-loaded almanac.
  void SetUp() override {
    scripted_reset();
    ASSERT_TRUE(sky_test::load_almanac(&session_, sky_test::kAlmanac, 2025));
    ASSERT_EQ(session_.almanac.count, 31);
  }

  // googletest builds a new fixture for each test, so a site set in one test does not reach the
  // next.
  Session session_;
};

// One site and moment. Longitude and latitude are in degrees, west and south negative; hours is
// the site's offset from UTC, and clock is the PC's local reading.
struct InstantCase {
  const char* name;
  double longitude, latitude, hours;
  ClockReading clock;
  int mask;
};
// The sites lie on both sides of the equator and of Greenwich, and the masks run from 0 to 60, the
// two ends of the range the screen's keys can reach.
const InstantCase kInstants[] = {
    {"Boulder, mask 10", -105.27, 40.01, -6.0, {2025, 8, 11, 12, 0, 0}, 10},
    {"Auckland, mask 0", 174.76, -36.85, 12.0, {2025, 8, 12, 6, 0, 0}, 0},
    {"Wettzell, mask 25", 12.8789, 49.1442, 2.0, {2025, 8, 12, 3, 17, 45}, 25},
    {"McMurdo, mask 10", 166.67, -77.85, 12.0, {2025, 8, 13, 20, 41, 3}, 10},
    {"Quito, mask 60", -78.47, -0.18, -5.0, {2025, 8, 10, 7, 5, 0}, 60},
};

// Key 1's screen serves as the expected result: its rows are read for the same clock value, then
// the plot's time lines, labels, counts, below-mask list and DOP are each compared with them. No
// satellite positions are written into the test, so another almanac would need no new expected
// figures here.
TEST_F(SkyPlotTest, PlotMatchesKey1AtTheSameInstant) {
  for (const InstantCase& c : kInstants) {
    for (bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (utf8 ? ", UTF-8" : ", ASCII"));
      sky_test::set_site(&session_, c.longitude, c.latitude, 100.0, c.hours, 18);
      const int64_t clock = clock_seconds(c.clock);
      const sky_test::Key1Screen key1 = sky_test::key1_at(session_, clock);
      // Guards against an empty comparison: with few or no rows the checks below would have little
      // to look at.
      ASSERT_GT(key1.count, 3);
      ASSERT_EQ(key1.rows.size(), static_cast<size_t>(key1.count));

      ASSERT_TRUE(draw_sky_plot_refresh(session_, clock, c.mask, 80, 24, utf8));
      // Taking the output must also empty it, because the platform is not reset between passes and
      // exactly one frame is expected on each.
      const std::vector<std::string> frames = split_frames(scripted_take_output());
      ASSERT_EQ(frames.size(), 1u);
      const std::vector<std::string> lines = split_lines(frames[0]);
      ASSERT_LE(lines.size(), 24u);
      for (const std::string& line : lines) {
        // The width is counted in decoded characters because a braille cell takes three bytes in
        // UTF-8. The limit is one less than the window's 80 columns, so the last column stays
        // empty.
        EXPECT_LE(decode_utf8(line).size(), 79u) << line;
        if (!utf8) {
          EXPECT_TRUE(sky_test::all_ascii(line)) << line;
        }
      }

      // Must be given the same 80 x 24 as the draw call above; the time column and the expected
      // label cells are both read from it.
      const SkyGeometry g = sky_geometry(80, 24);
      // The time lines exactly as key 1 shows them.
      EXPECT_EQ(decode_utf8(lines[0]).substr(static_cast<size_t>(g.time_column)),
                decode_utf8(key1.time_line));
      EXPECT_EQ(decode_utf8(lines[1]).substr(static_cast<size_t>(g.time_column)),
                decode_utf8(key1.gps_line));

      // Every row goes into the plot's expected labels, whatever the mask; the mask only divides
      // the counts and the list.
      std::vector<SkySatellite> satellites;
      int above_mask = 0;
      std::string below = "Below mask:";
      for (const sky_test::TableRow& row : key1.rows) {
        satellites.push_back(
            SkySatellite{static_cast<int16_t>(row.prn), row.azimuth, row.elevation});
        // The comparison is strict: with a mask of 10, a satellite at exactly 10.0 degrees counts
        // as below. The below list grows in key 1's row order, so the panel must name the PRNs in
        // that order too.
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
      // Only a short list is looked for as one unbroken string. "Below mask:" is 11 characters and
      // a two-digit PRN adds 3, so six of them make 29 and are checked, while seven make 32 and
      // are passed over. With no satellite below the mask there is no list to find.
      if (above_mask < key1.count && below.size() < 32) {
        EXPECT_NE(frames[0].find(below), std::string::npos) << below;
      }

      sky_test::expect_dop_figures(lines, key1.rows, c.mask);
    }
  }
}

// A mask of 60 degrees leaves too few satellites for a position solution at this site and time, so
// each of the four figures must read "--" rather than a number.
TEST_F(SkyPlotTest, TooFewSatellitesAboveTheMaskShowNoFigure) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  ASSERT_TRUE(
      draw_sky_plot_refresh(session_, clock_seconds({2025, 8, 11, 12, 0, 0}), 60, 80, 24, false));
  const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
  for (const char* name : {"PDOP", "HDOP", "VDOP", "GDOP"}) {
    EXPECT_EQ(sky_test::value_after(lines, name), "--") << name;
  }
}

TEST_F(SkyPlotTest, SiteOnThePolarAxisShowsTheFailureAndWaitsForAKey) {
  sky_test::set_site(&session_, 0.0, 90.0, 0.0, 0.0, 18);
  // Puts the site exactly on the axis. Latitude 90 turned into x and y in doubles can leave a tiny
  // remainder, since the cosine of a rounded pi/2 is not quite zero, and azimuth would then still
  // have a direction.
  session_.site.ecef = EcefPosition{0.0, 0.0, 6356752.3};
  scripted_push_key('x');  // typed before: discarded
  // The second argument is the number of the wait after which the key is there. Both keys arrive
  // together, which lets the test tell the one that is read from the one that is left.
  scripted_push_key('a', 1);
  scripted_push_key('b', 1);
  run_sky_plot(session_);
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
  // What a redraw test needs from one frame: the 24 characters of the PC time, and the mask in
  // degrees. An empty time or a mask of -1 means that the text was not found.
  std::string time;
  int mask;
};

// Reduces the raw output to one time and mask per frame, in the order drawn, so that a run of the
// screen can be compared with a plain list.
std::vector<Frame> frames_of(const std::string& output) {
  std::vector<Frame> frames;
  for (const std::string& text : split_frames(output)) {
    Frame f{"", -1};
    // "PC Local Time = " is 16 characters long, and a time such as "Mon Aug 11 12:00:00 2025" is
    // 24.
    const size_t time = text.find("PC Local Time = ");
    if (time != std::string::npos) f.time = text.substr(time + 16, 24);
    // The capital M matters: "Above mask:" and "Below mask:" do not match, nor does "Mask up" in
    // the keys' line, which has no colon. The number starts 6 characters on, and atoi stops at the
    // blank before "deg".
    const size_t mask = text.find("Mask: ");
    if (mask != std::string::npos) f.mask = std::atoi(text.c_str() + mask + 6);
    frames.push_back(f);
  }
  return frames;
}

// Each second is drawn before the key that came with it is acted on, so the second of a mask key
// appears twice, first with the old mask. Seconds 0 to 4 give five frames and the three mask keys
// three more, eight in all.
TEST_F(SkyPlotTest, RedrawsEachSecondAndAtEachMaskChange) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  scripted_set_clock({2025, 8, 11, 12, 0, 0});
  scripted_push_key('q');  // typed before the screen: discarded
  scripted_push_key('+', 1);
  scripted_push_key('+', 2);
  scripted_push_key('-', 3);
  scripted_push_key('q', 4);
  run_sky_plot(session_);
  const std::vector<Frame> frames = frames_of(scripted_take_output());
  const std::vector<std::pair<std::string, int>> want = {
      {"Mon Aug 11 12:00:00 2025", 10}, {"Mon Aug 11 12:00:01 2025", 10},
      {"Mon Aug 11 12:00:01 2025", 11}, {"Mon Aug 11 12:00:02 2025", 11},
      {"Mon Aug 11 12:00:02 2025", 12}, {"Mon Aug 11 12:00:03 2025", 12},
      {"Mon Aug 11 12:00:03 2025", 11}, {"Mon Aug 11 12:00:04 2025", 11}};
  ASSERT_EQ(frames.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(frames[i].time, want[i].first) << i;
    EXPECT_EQ(frames[i].mask, want[i].second) << i;
  }
  // 'q' returned at once: no further wait for a second.
  EXPECT_EQ(scripted_sleep_count(), 4);
}

// The screen starts at mask 10, so 55 presses of '+' would reach 65 and 15 of '-' would reach -5
// without the limits. The second case also shows that each run starts afresh: 15 down from the
// first run's 60 would end at 45, not 0.
TEST_F(SkyPlotTest, MaskStaysWithinZeroToSixty) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  struct Case {
    int key, presses, last_mask;
  };
  for (const Case& c : {Case{'+', 55, 60}, Case{'-', 15, 0}}) {
    // Drops the last case's leftovers on the platform; the site stays, as it is held in session_.
    scripted_reset();
    for (int i = 0; i < c.presses; ++i) scripted_push_key(c.key, 1);
    scripted_push_key(kKeyEscape, 1);
    run_sky_plot(session_);
    const std::vector<Frame> frames = frames_of(scripted_take_output());
    // One frame at the start, one after the first wait, and one for each press. Presses at the
    // limit count too, so a mask that cannot move is still redrawn.
    ASSERT_EQ(frames.size(), static_cast<size_t>(2 + c.presses));
    int highest = 0;
    int lowest = 100;
    for (const Frame& f : frames) {
      highest = std::max(highest, f.mask);
      lowest = std::min(lowest, f.mask);
    }
    EXPECT_EQ(frames.back().mask, c.last_mask);
    EXPECT_LE(highest, 60);
    // Also fails if a frame shows no mask, since frames_of then gives -1.
    EXPECT_GE(lowest, 0);
  }
}

TEST_F(SkyPlotTest, FunctionKeyReturnsLikeAnyOtherKey) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  scripted_push_key(kKeySpecial + 3, 1);
  scripted_push_key('+', 1);
  run_sky_plot(session_);
  // The function key ended the screen; the '+' typed with it was dropped.
  const std::vector<Frame> frames = frames_of(scripted_take_output());
  // The first frame and the one after the wait; had the '+' been acted on, there would be a third
  // with mask 11.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back().mask, 10);
  EXPECT_EQ(scripted_sleep_count(), 1);
}

// Keys typed in the middle of a second act at once: '+' and '-' draw the same
// second again with the new mask, any other key ends the screen before the
// next second.
TEST_F(SkyPlotTest, KeysActAtOnceInTheMiddleOfASecond) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  // The number here counts the waits already completed, from 0: the '+' comes during the first
  // wait, the two '-' and the 'q' during the second. A key that breaks into a wait does not add to
  // the sleep count, which is why it ends at 1.
  scripted_push_key_during_wait('+', 0);
  scripted_push_key_during_wait('-', 1);
  scripted_push_key_during_wait('-', 1);
  scripted_push_key_during_wait('q', 1);
  scripted_push_key_during_wait('7', 2);  // left for the menu
  // No clock is set in this test, so the expected times rest on the one scripted_reset leaves,
  // noon on Aug 11 2025.
  run_sky_plot(session_);
  const std::vector<Frame> frames = frames_of(scripted_take_output());
  // clang-format off
  const std::vector<std::pair<std::string, int>> want = {
      {"Mon Aug 11 12:00:00 2025", 10}, {"Mon Aug 11 12:00:00 2025", 11},
      {"Mon Aug 11 12:00:01 2025", 11}, {"Mon Aug 11 12:00:01 2025", 10},
      {"Mon Aug 11 12:00:01 2025", 9}};
  // clang-format on
  ASSERT_EQ(frames.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(frames[i].time, want[i].first) << i;
    EXPECT_EQ(frames[i].mask, want[i].second) << i;
  }
  EXPECT_EQ(scripted_sleep_count(), 1);
  EXPECT_EQ(read_key(), '7');
}

// A redraw event (a resize, a continue after a stop) draws the same second
// again at once; the frame is composed for the window's size as the platform
// reports it, 80 x 24 when it does not know.
TEST_F(SkyPlotTest, RedrawsAndTheWindowsSize) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  struct Case {
    // Rows come first here, as scripted_set_console_size takes them; sky_geometry and compose take
    // columns first.
    int rows, columns;  // as the platform reports them
    size_t lines;       // the frame's, the keys' line last
    bool plot;
  };
  const Case cases[] = {{0, 0, 24, true},
                        {24, 80, 24, true},
                        {43, 132, 43, true},
                        {15, 60, 15, true},
                        {12, 40, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    scripted_reset();
    scripted_set_console_size(c.rows, c.columns);
    scripted_push_redraw(0, true);
    scripted_push_key_during_wait('q', 1);
    run_sky_plot(session_);
    const std::vector<std::string> frames = split_frames(scripted_take_output());
    ASSERT_EQ(frames.size(), 3u);
    // The redraw falls in the first second, so nothing in the frame may change, neither the time
    // nor the mask. Only the third frame moves on to 12:00:01.
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_NE(frames[2].find("PC Local Time = Mon Aug 11 12:00:01"), std::string::npos);
    const std::vector<std::string> lines = split_lines(frames[0]);
    ASSERT_EQ(lines.size(), c.lines);
    // rfind with position 0 can match only at the start of the line, so this tests how the line
    // begins.
    EXPECT_EQ(lines.back().rfind("+ = Mask up", 0), 0u) << lines.back();
    // A reported size of 0 means unknown, and the frame is then held to 80 columns.
    const size_t width = c.columns > 0 ? static_cast<size_t>(c.columns) : 80u;
    for (const std::string& line : lines) EXPECT_LE(decode_utf8(line).size(), width - 1) << line;
    EXPECT_EQ(frames[0].find("Window too small") == std::string::npos, c.plot);
  }
}

// The clock-offset note, as key 1 shows it, beside the plot when the PC
// clock's offset differs from SITE.TXT's.
TEST_F(SkyPlotTest, TheClockOffsetNoteStandsBesideThePlot) {
  sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  for (bool differs : {false, true}) {
    SCOPED_TRACE(differs ? "the PC clock on summer time" : "the offsets agree");
    scripted_reset();
    // The platform's offset is in seconds, the site's in hours: -6 * 3600 agrees with the site's
    // -6.0, and -5 * 3600 is one hour off.
    scripted_set_utc_offset(differs ? -5 * 3600 : -6 * 3600);
    scripted_push_key_during_wait('q', 0);
    run_sky_plot(session_);
    const std::string frame = split_frames(scripted_take_output()).at(0);
    EXPECT_EQ(frame.find("Note:") != std::string::npos, differs) << frame;
    if (differs) {
      // The line break in the searched text shows that the note is wrapped here and that nothing
      // follows it on the line.
      EXPECT_NE(frame.find("Note: the PC clock is now\n"), std::string::npos) << frame;
      EXPECT_NE(frame.find("UTC-5.00, SITE.TXT says -6.00\n"), std::string::npos) << frame;
    }
  }
}

// ---------------------------------------------------------------------------
// The frame composer on its own: many satellites, crowding, window sizes.

std::vector<SkySatellite> random_sky(int count, unsigned seed) {
  // A fixed seed repeats the same sky on each run. The engine's numbers are set by the C++
  // standard but the distributions' are not, so another standard library may give other positions.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> azimuth(0.0, 360.0);
  std::uniform_real_distribution<double> elevation(0.0, 90.0);
  std::vector<SkySatellite> sky;
  for (int prn = 1; prn <= count; ++prn) {
    // Braced initializers are evaluated left to right, so azimuth is drawn before elevation each
    // time; swapping the two would change every sky built from a seed.
    sky.push_back(SkySatellite{static_cast<int16_t>(prn), azimuth(random), elevation(random)});
  }
  return sky;
}

SkyFrame compose(const std::vector<SkySatellite>& sky, int columns, int rows, bool utf8,
                 int mask = 10, DopFigures dop = {true, 2.1, 1.85, 0.98, 1.57},
                 const char* note = nullptr) {
  // Counts with the same strict rule as the test against key 1, because the composer takes this
  // figure from its caller. The DOP figures are fixed as well and do not depend on the sky: the
  // first number is GDOP (2.1) and the second PDOP (1.85).
  int above_mask = 0;
  for (const SkySatellite& s : sky) above_mask += s.elevation_degrees > mask ? 1 : 0;
  const SkyPlotInput input{sky.data(),
                           static_cast<int>(sky.size()),
                           "PC Local Time = Mon Aug 11 12:00:00 2025",
                           "GPS Week 2379           Secs 151218",
                           above_mask,
                           dop,
                           mask,
                           columns,
                           rows,
                           utf8,
                           note};
  SkyFrame frame;
  compose_sky_frame(input, &frame);
  return frame;
}

TEST(SkyPlotFrame, ThirtyTwoSatellitesFitEveryWindowReadably) {
  struct Case {
    const char* name;
    std::vector<SkySatellite> sky;
  };
  // PRNs 1 to 24 are random and the loop below adds 25 to 32, so all 32 stay distinct and each can
  // be matched to its own label.
  std::vector<SkySatellite> crowded = random_sky(24, 7);
  // Eight more within two degrees of one point: collisions.
  for (int k = 0; k < 8; ++k) {
    crowded.push_back(SkySatellite{static_cast<int16_t>(25 + k), 200.0 + 0.25 * k, 40.0 + 0.2 * k});
  }
  std::vector<SkySatellite> rim;  // all just above the horizon, 11.25 degrees apart
  for (int k = 0; k < 32; ++k) {
    rim.push_back(SkySatellite{static_cast<int16_t>(k + 1), 11.25 * k, 0.5});
  }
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
        EXPECT_EQ(frame.labels_left_out, 0);
        // Only satellites are counted here. The compass letters, which open the list
        // place_sky_labels returns, are not among the frame's labels.
        EXPECT_EQ(frame.labels.size(), 32u);
        check_plot(frame.lines, frame.geometry, c.sky);
        EXPECT_NE(sky_test::value_after(frame.lines, "Above horizon:"), "");
        EXPECT_EQ(sky_test::value_after(frame.lines, "PDOP"), "1.85");
        EXPECT_EQ(sky_test::value_after(frame.lines, "GDOP"), "2.10");
      }
    }
  }
}

// 32 satellites within 4 degrees of the zenith: a 55 x 14 window has no
// free place left for some PRNs, and the panel says how many, below the
// counts, with the mask and every DOP figure still shown; a window with room
// for all shows no such line.
TEST(SkyPlotFrame, PrnsWithoutAPlaceAreCountedInThePanel) {
  std::vector<SkySatellite> zenith;
  for (int k = 0; k < 32; ++k) {
    zenith.push_back(SkySatellite{static_cast<int16_t>(k + 1), 11.25 * k, 86.0 + 0.1 * k});
  }
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const SkyFrame small = compose(zenith, 55, 14, utf8);
    ASSERT_TRUE(small.geometry.has_plot);
    ASSERT_GT(small.labels_left_out, 0);
    EXPECT_EQ(small.labels_left_out + static_cast<int>(small.labels.size()), 32);
    char line[32];
    std::snprintf(line, sizeof line, "Not shown:     %2d SV's", small.labels_left_out);
    // Finds the first line holding the text, or end() if there is none. It returns an iterator so
    // that two results can be subtracted to compare their rows.
    auto line_with = [&small](const std::string& text) {
      return std::find_if(small.lines.begin(), small.lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto shown = line_with(line);
    ASSERT_NE(shown, small.lines.end()) << line;
    // Below the two counts.
    const auto above_mask = line_with("Above mask:");
    // If the count line were absent, above_mask would be end() and the difference negative, so the
    // check would fail then too.
    EXPECT_EQ(shown - above_mask, 1);
    EXPECT_EQ(sky_test::value_after(small.lines, "Mask:"), "10");
    EXPECT_EQ(sky_test::value_after(small.lines, "PDOP"), "1.85");
    EXPECT_EQ(sky_test::value_after(small.lines, "GDOP"), "2.10");
    for (const std::string& l : small.lines) {
      EXPECT_LE(decode_utf8(l).size(), 54u) << l;
    }

    const SkyFrame large = compose(zenith, 132, 43, utf8);
    EXPECT_EQ(large.labels_left_out, 0);
    // value_after gives an empty string for a name that is not in the lines.
    EXPECT_EQ(sky_test::value_after(large.lines, "Not shown:"), "");
  }
}

TEST(SkyPlotFrame, CollidingLabelsMoveTheLowerOne) {
  struct Case {
    const char* name;
    std::vector<SkySatellite> sky;
  };
  // The first two cases hold the same pair in both orders, and the loop further down relies on
  // their being cases 0 and 1. The cases on the N and the E set a satellite against a compass
  // letter, which is placed before any satellite and so keeps its cell.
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
    // Drawn in ASCII so that a byte offset in the line is also a column, which the substr below
    // depends on.
    const SkyFrame frame = compose(c.sky, 80, 24, false);
    const SkyGeometry& g = frame.geometry;
    // The zenith is at the centre and the horizon at the full radius, so 45 degrees gives r = 0.5.
    // At azimuth 45 the cell is then about 0.354 of the vertical radius up and 0.354 of the
    // horizontal radius to the right.
    const double r = (90.0 - 45.0) / 90.0;
    const int row = g.centre_row -
                    static_cast<int>(std::lround(g.vertical_radius * r * std::cos(45 * kDegree)));
    const int column =
        g.centre_column +
        static_cast<int>(std::lround(g.horizontal_radius * r * std::sin(45 * kDegree)));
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
  // U+2800 to U+28FF is the Unicode block of braille patterns.
  for (char32_t c : decode_utf8(all_braille)) braille_cells += (c >= 0x2800 && c <= 0x28FF) ? 1 : 0;
  EXPECT_GT(braille_cells, 100);
  // The labels stand in the same places either way.
  ASSERT_EQ(ascii.labels.size(), braille.labels.size());
  for (size_t i = 0; i < ascii.labels.size(); ++i) {
    EXPECT_EQ(ascii.labels[i].prn, braille.labels[i].prn);
    EXPECT_EQ(ascii.labels[i].row, braille.labels[i].row);
    EXPECT_EQ(ascii.labels[i].column, braille.labels[i].column);
  }
}

TEST(SkyPlotFrame, NoFigureAndSmallWindows) {
  const std::vector<SkySatellite> sky = random_sky(6, 4);
  // The flag alone decides: with it false the zeros must not appear as figures, and "--" stands in
  // their place.
  const SkyFrame none = compose(sky, 80, 24, false, 10, DopFigures{false, 0, 0, 0, 0});
  for (const char* name : {"PDOP", "HDOP", "VDOP", "GDOP"}) {
    EXPECT_EQ(sky_test::value_after(none.lines, name), "--") << name;
  }
  // Too small for a plot: the figures alone, cut to the window.
  const SkyFrame small = compose(sky, 40, 12, false);
  EXPECT_FALSE(small.geometry.has_plot);
  EXPECT_TRUE(small.labels.empty());
  ASSERT_EQ(small.lines.size(), 12u);
  for (const std::string& line : small.lines) EXPECT_LE(line.size(), 39u) << line;
  EXPECT_EQ(small.lines[2], "Window too small for the sky plot");
  EXPECT_EQ(sky_test::value_after(small.lines, "PDOP"), "1.85");
  // The smallest plot that fits still has its letters and labels.
  const SkyFrame least = compose(sky, 56, 9, false);
  ASSERT_TRUE(least.geometry.has_plot);
  EXPECT_EQ(least.geometry.vertical_radius, kSkyMinimumRadius);
}

// The note's words wrapped to the panel, whole or not at all.
TEST(SkyPlotFrame, TheNoteIsShownWholeOrNotAtAll) {
  const char* note = "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00";
  const std::vector<SkySatellite> sky = random_sky(30, 5);  // a long "Below mask" list
  struct Case {
    // The wanted lines show how the words fill each width. At 45 columns a line may hold 44
    // characters, exactly the length of "Note: the PC clock is now UTC+2.00, SITE.TXT", so "says"
    // moves to the next line.
    int columns, rows;
    std::vector<std::string> want;  // the note's lines; empty: not shown
  };
  // clang-format off
  const Case cases[] = {
      {80, 24, {"Note: the PC clock is now", "UTC+2.00, SITE.TXT says +1.00"}},
      {132, 43, {"Note: the PC clock is now UTC+2.00, SITE.TXT", "says +1.00"}},
      {60, 20, {"Note: the PC clock is now UTC+2.00,", "SITE.TXT says +1.00"}},
      {80, 14, {}},  // the plot and the figures leave no room for it
      {45, 22, {"Note: the PC clock is now UTC+2.00, SITE.TXT", "says +1.00"}},  // figures only
      {45, 12, {}},      // figures only, and they fill the window
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const SkyFrame frame =
        compose(sky, c.columns, c.rows, false, 10, {true, 2.1, 1.85, 0.98, 1.57}, note);
    std::vector<std::string> shown;
    size_t column = 0;
    for (const std::string& line : frame.lines) {
      // The first line is found by "Note:", and its column is then used to cut the lines after it,
      // since the wrapped words begin at the same column. Lines too short to reach that column are
      // skipped. Columns are byte offsets, as the frame is ASCII.
      const size_t at = shown.empty() ? line.find("Note:") : column;
      if (at == std::string::npos || at >= line.size()) continue;
      if (shown.empty()) column = at;
      shown.push_back(line.substr(at));
      if (shown.size() == c.want.size()) break;
    }
    // With nothing wanted, not even part of the note may appear, so each line is searched for its
    // first word alone.
    if (c.want.empty()) {
      for (const std::string& line : frame.lines) EXPECT_EQ(line.find("Note"), std::string::npos);
    } else {
      EXPECT_EQ(shown, c.want);
    }
    // Whether or not the note found room, it must not push the keys' line from the bottom of the
    // frame.
    EXPECT_EQ(frame.lines.back().rfind("+ = Mask up", 0), 0u);
  }
}

}  // namespace
