// HORIZON.TXT: the interpolation around the circle as a table, the reader's
// lines (comments, order, CR LF, Ctrl-Z, 189-character pieces), its findings
// and their texts, and the mask the horizon and the elevation mask give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sky/horizon.h"

namespace {

// Turns horizon texts held in strings into points and findings with read_horizon_text, then checks
// both halves of the HorizonReading. The points go on to horizon_elevation, mask_at and
// above_mask_at, whose answers are compared with tables and, for random horizons, with a second
// reckoning written here. The findings are compared field by field, and their wording is tested
// apart from the reader on findings built by hand. No test touches the disk or depends on another;
// azimuths_of reduces a horizon to its azimuths so that one comparison shows which lines were
// kept.
std::vector<double> azimuths_of(const Horizon& horizon) {
  std::vector<double> azimuths;
  for (const HorizonPoint& p : horizon.points) azimuths.push_back(p.azimuth_deg);
  return azimuths;
}

// One row: the file's text, the azimuth asked for and the elevation expected there.
struct InterpolationCase {
  const char* name;
  const char* file;
  double azimuth;
  double elevation;
};

TEST(Horizon, InterpolatesBetweenNeighboursAroundTheCircle) {
  // The gap between neighbours may run across north. With points at 0 and 90, azimuth 225 lies 135
  // degrees into the 270 from 90 on to 360, half way from 30 down to 10, so 20. Azimuths in the
  // file and in the question are both taken modulo 360: -90 is 270 and 450 is 90.
  const InterpolationCase cases[] = {
      {"halfway", "0 10\n90 30\n", 45.0, 20.0},
      {"at a point", "0 10\n90 30\n", 90.0, 30.0},
      {"quarter", "0 10\n90 30\n", 22.5, 15.0},
      // Two points: the long way round from 90 back to 0 (360).
      {"the other way round", "0 10\n90 30\n", 225.0, 20.0},
      {"north from the east side", "350 10\n10 30\n", 0.0, 20.0},
      {"before north", "350 10\n10 30\n", 355.0, 15.0},
      {"after north", "350 10\n10 30\n", 5.0, 25.0},
      {"south, between 10 and 350", "350 10\n10 30\n", 180.0, 20.0},
      {"just below 360", "0 10\n90 30\n270 50\n", 359.0, 50.0 - 40.0 * 89.0 / 90.0},
      {"one point, north", "120 7\n", 0.0, 7.0},
      {"one point, its own azimuth", "120 7\n", 120.0, 7.0},
      {"one point, elsewhere", "120 7\n", 301.5, 7.0},
      {"unsorted lines", "270 40\n90 20\n180 30\n0 10\n", 45.0, 15.0},
      {"unsorted, across north", "270 40\n90 20\n180 30\n0 10\n", 315.0, 25.0},
      {"unsorted, between the last two", "270 40\n90 20\n180 30\n0 10\n", 225.0, 35.0},
      {"azimuths modulo 360", "-90 20\n450 40\n", 180.0, 30.0},
      {"azimuths modulo 360, north", "-90 20\n450 40\n", 0.0, 30.0},
      {"asked azimuth above 360", "0 10\n90 30\n", 405.0, 20.0},
      {"asked azimuth below 0", "0 10\n90 30\n", -315.0, 20.0},
      {"asked 360 is north", "0 10\n90 30\n180 60\n", 360.0, 10.0},
      {"comments and blank lines", "# barn\n\n 0 10 # wall\n   \n90 30#tree\n", 45.0, 20.0},
      {"CR LF", "0 10\r\n90 30\r\n", 45.0, 20.0},
      {"tabs and signs", "\t+0\t-10\n90.0 +30e0\n", 45.0, 10.0},
      {"negative horizon", "0 -5\n180 -15\n", 90.0, -10.0},
  };
  for (const InterpolationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HorizonReading reading = read_horizon_text(c.file);
    // A row with a finding would have lost a point, and its elevation would then test another
    // horizon than the one written.
    EXPECT_TRUE(reading.findings.empty());
    // The figures are exact in binary or one rounding away from it.
    EXPECT_NEAR(horizon_elevation(reading.horizon, c.azimuth), c.elevation, 1e-12);
  }
}

TEST(Horizon, WithoutPointsThereIsNoHorizon) {
  // Three ways to have no points: an empty text, only a comment and a blank line, and a line that
  // is refused.
  for (const char* file : {"", "# nothing but a comment\n\n", "abc\n"}) {
    const HorizonReading reading = read_horizon_text(file);
    EXPECT_TRUE(reading.horizon.points.empty());
    EXPECT_EQ(horizon_elevation(reading.horizon, 123.0), kNoHorizonDegrees);
    EXPECT_EQ(mask_at(10.0, reading.horizon, 123.0), 10.0);
    // Even a mask of 0 comes back unchanged, so the value that stands for no horizon must not win
    // the comparison there.
    EXPECT_EQ(mask_at(0.0, reading.horizon, 123.0), 0.0);
  }
}

// An independent reckoning: the nearest point clockwise and counter-clockwise
// of the azimuth by a search over all points, then the straight line.
double reference_elevation(const std::vector<HorizonPoint>& points, double azimuth) {
  // Larger than any distance on the circle, so the first point looked at replaces it.
  double ahead = 1e9;
  double behind = 1e9;
  double ahead_elevation = 0.0;
  double behind_elevation = 0.0;
  for (const HorizonPoint& p : points) {
    // Adding 720 keeps the argument of fmod positive, because fmod takes the sign of its first
    // argument. For a point at 10 and azimuth 350, forward is 380 modulo 360 = 20 and backward is
    // 1060 modulo 360 = 340.
    const double forward = std::fmod(p.azimuth_deg - azimuth + 720.0, 360.0);
    const double backward = std::fmod(azimuth - p.azimuth_deg + 720.0, 360.0);
    // An exact hit must return here: both distances would be 0, and the last line would divide 0
    // by 0.
    if (forward == 0.0) return p.elevation_deg;
    if (forward < ahead) {
      ahead = forward;
      ahead_elevation = p.elevation_deg;
    }
    if (backward < behind) {
      behind = backward;
      behind_elevation = p.elevation_deg;
    }
  }
  // The weight is the share of the gap already passed. At azimuth 225 between 90 (30 degrees) and
  // 0 (10 degrees) both distances are 135: 30 + (10 - 30) * 135 / 270 = 20.
  return behind_elevation + (ahead_elevation - behind_elevation) * behind / (behind + ahead);
}

TEST(Horizon, AgreesWithASearchOverAllPointsOnRandomHorizons) {
  // A fixed seed, so that a failing trial comes up again on the next run.
  std::mt19937 random(22);
  std::uniform_real_distribution<double> azimuth(0.0, 360.0);
  std::uniform_real_distribution<double> elevation(-10.0, 70.0);
  for (int trial = 0; trial < 200; ++trial) {
    // From 2 to 41 points, each size five times over the 200 trials. At least two points are
    // drawn, as the one-point horizon has its own rows in the table above.
    const int count = 2 + trial % 40;
    std::string file;
    std::vector<HorizonPoint> points;
    for (int k = 0; k < count; ++k) {
      // Whole hundredths, so that the file's text is the value exactly.
      const double az = std::round(azimuth(random) * 100.0) / 100.0;
      const double el = std::round(elevation(random) * 100.0) / 100.0;
      file += std::to_string(az) + " " + std::to_string(el) + "\n";
      points.push_back(HorizonPoint{az, el});
    }
    const HorizonReading reading = read_horizon_text(file);
    // A repeated azimuth keeps the first: drop the later ones from the reference.
    std::vector<HorizonPoint> kept;
    for (const HorizonPoint& p : points) {
      bool seen = false;
      // Plain equality is enough, since equal hundredths come from the same rounding and are the
      // same double.
      for (const HorizonPoint& k : kept) seen = seen || k.azimuth_deg == p.azimuth_deg;
      if (!seen) kept.push_back(p);
    }
    // Stops the test on a mismatch: with different points on the two sides the elevations below
    // could not be compared.
    ASSERT_EQ(reading.horizon.points.size(), kept.size());
    // North, a hair before north and south are asked in every trial. The points' own azimuths
    // follow, which take the early return of the reference, and then 20 random ones that are not
    // rounded.
    std::vector<double> asked = {0.0, 360.0 - 1e-9, 180.0};
    for (const HorizonPoint& p : kept) asked.push_back(p.azimuth_deg);
    for (int k = 0; k < 20; ++k) asked.push_back(azimuth(random));
    for (const double az : asked) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", azimuth " + std::to_string(az));
      // Two ways of the same straight line: a few roundings apart.
      EXPECT_NEAR(horizon_elevation(reading.horizon, az), reference_elevation(kept, az), 1e-9);
    }
  }
}

TEST(Horizon, MaskAtTakesTheLargerOfMaskAndHorizon) {
  // The horizon falls below the level at 270, where the mask of 10 must win over -10. At 45 it
  // stands half way between 0 and 30, at 15, which beats a mask of 0 but not one of 20.
  const Horizon horizon = read_horizon_text("0 0\n90 30\n180 0\n270 -10\n").horizon;
  EXPECT_EQ(mask_at(10.0, horizon, 90.0), 30.0);
  EXPECT_EQ(mask_at(10.0, horizon, 0.0), 10.0);
  EXPECT_EQ(mask_at(10.0, horizon, 270.0), 10.0);
  EXPECT_EQ(mask_at(0.0, horizon, 45.0), 15.0);
  EXPECT_EQ(mask_at(20.0, horizon, 45.0), 20.0);
  // Strictly above: on the mask is not above it.
  EXPECT_FALSE(above_mask_at(10.0, horizon, 90.0, 30.0));
  EXPECT_TRUE(above_mask_at(10.0, horizon, 90.0, 30.000001));
  EXPECT_FALSE(above_mask_at(10.0, horizon, 0.0, 10.0));
  EXPECT_TRUE(above_mask_at(10.0, horizon, 0.0, 10.5));
  // An elevation that is no number counts as not above the mask, so such a satellite is left out.
  EXPECT_FALSE(above_mask_at(10.0, horizon, 0.0, std::nan("")));
  // Without a horizon: the plain mask, as the screens count today.
  EXPECT_TRUE(above_mask_at(10.0, Horizon{}, 90.0, 10.5));
  EXPECT_FALSE(above_mask_at(10.0, Horizon{}, 90.0, 10.0));
  // An azimuth that is no number hides the satellite behind the highest point.
  EXPECT_EQ(horizon_elevation(horizon, std::nan("")), 30.0);
}

struct ExpectedFinding {
  HorizonFindingKind kind;
  int line;
  // The line as written, its comment included, but without the blanks before it and without its
  // line end: "\t 20 abc #x" is reported as "20 abc #x".
  std::string text;
  // The line that already has the azimuth, for repeated azimuths; 0 for the other kinds.
  int first_line;
};

struct FindingCase {
  const char* name;
  // A std::string, not a char pointer, so that a null character can stand inside the text. That
  // row gives the length, 6, as the text would otherwise end after "10".
  std::string file;
  std::vector<ExpectedFinding> findings;
  std::vector<double> azimuths;  // of the points kept
};

// Azimuths are compared after reduction to one turn, so 370 and -350 both repeat 10. The
// comparison has a small tolerance that also works across north: 359.99999999999 is the same as 0,
// while 10.000001 is not the same as 10. A line refused for its elevation does not take its
// azimuth, so a good line after it still counts.
TEST(Horizon, BadLinesAreFindingsAndLeftOut) {
  using K = HorizonFindingKind;
  // clang-format off
  const FindingCase cases[] = {
      {"a word", "10 5\nabc 5\n", {{K::not_two_numbers, 2, "abc 5", 0}}, {10.0}},
      {"one number", "10\n", {{K::not_two_numbers, 1, "10", 0}}, {}},
      {"three numbers", "10 5 7 # three\n", {{K::not_two_numbers, 1, "10 5 7 # three", 0}}, {}},
      {"a decimal comma", "10,5 20\n", {{K::not_two_numbers, 1, "10,5 20", 0}}, {}},
      {"a number with a tail", "10deg 20\n", {{K::not_two_numbers, 1, "10deg 20", 0}}, {}},
      {"nan is no number", "nan 5\n", {{K::not_two_numbers, 1, "nan 5", 0}}, {}},
      {"a null character", std::string("10\0 5\n", 6),
       {{K::not_two_numbers, 1, std::string("10\0 5", 5), 0}}, {}},
      {"elevation above 90", "10 95\n", {{K::elevation_outside, 1, "10 95", 0}}, {}},
      {"elevation below -90", "10 -90.5\n", {{K::elevation_outside, 1, "10 -90.5", 0}}, {}},
      {"elevation infinite", "10 1e999\n", {{K::elevation_outside, 1, "10 1e999", 0}}, {}},
      {"elevations of +-90 stand", "10 90\n20 -90\n", {}, {10.0, 20.0}},
      {"azimuth infinite", "1e999 5\n", {{K::azimuth_not_finite, 1, "1e999 5", 0}}, {}},
      {"repeated azimuths",
       "10 5\n370 8\n10.0 9\n-350 1\n",
       {{K::azimuth_repeated, 2, "370 8", 1},
        {K::azimuth_repeated, 3, "10.0 9", 1},
        {K::azimuth_repeated, 4, "-350 1", 1}},
       {10.0}},
      {"north in four ways",
       "0 5\n360 6\n-0.0 7\n720 3\n",
       {{K::azimuth_repeated, 2, "360 6", 1},
        {K::azimuth_repeated, 3, "-0.0 7", 1},
        {K::azimuth_repeated, 4, "720 3", 1}},
       {0.0}},
      {"the same azimuth across north, after",
       "0 5\n359.99999999999 4\n", {{K::azimuth_repeated, 2, "359.99999999999 4", 1}}, {0.0}},
      {"the same azimuth across north, before",
       "359.99999999999 4\n0.0 5\n", {{K::azimuth_repeated, 2, "0.0 5", 1}}, {359.99999999999}},
      {"close but not the same", "10 5\n10.000001 6\n", {}, {10.0, 10.000001}},
      {"a bad line claims no azimuth", "10 95\n10 5\n", {{K::elevation_outside, 1, "10 95", 0}},
       {10.0}},
      {"only the comment is dropped", "  10 5 # a # b  \n\t 20 abc #x\n",
       {{K::not_two_numbers, 2, "20 abc #x", 0}}, {10.0}},
  };
  // clang-format on
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HorizonReading reading = read_horizon_text(c.file);
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(reading.findings.size(), c.findings.size());
    for (size_t i = 0; i < c.findings.size(); ++i) {
      const HorizonFinding& got = reading.findings[i];
      const ExpectedFinding& want = c.findings[i];
      EXPECT_EQ(got.kind, want.kind) << i;
      EXPECT_EQ(got.line, want.line) << i;
      EXPECT_EQ(got.text, want.text) << i;
      EXPECT_EQ(got.first_line, want.first_line) << i;
      // The lines in this table are all shorter than one piece.
      EXPECT_FALSE(got.long_line_rest);
    }
    EXPECT_EQ(azimuths_of(reading.horizon), c.azimuths);
  }
}

TEST(Horizon, TheFirstOfARepeatedAzimuthStands) {
  const HorizonReading reading = read_horizon_text("90 5\n0 1\n450 30\n");
  ASSERT_EQ(reading.horizon.points.size(), 2u);
  EXPECT_EQ(horizon_elevation(reading.horizon, 90.0), 5.0);
  ASSERT_EQ(reading.findings.size(), 1u);
  // The finding carries the reduced azimuth, 90, not the 450 written in the file.
  EXPECT_EQ(reading.findings[0].azimuth_deg, 90.0);
}

TEST(Horizon, ReadsLinePiecesAsTheOtherReadersDo) {
  // Pieces of 189 characters: the rest of a longer line is a line of its own,
  // under the same line number.
  const std::string long_comment = "# " + std::string(200, 'x') + "\n";
  // "10 5" and 185 blanks fill the first piece exactly, so "20 6" starts the second and gives a
  // point of its own, without a finding.
  const std::string long_numbers = "10 5" + std::string(185, ' ') + "20 6\n";
  const std::string exactly_189 = "30 7" + std::string(184, ' ') + "\n";  // 189 with its line feed
  // Here the second piece is the line feed alone. It reads as an empty line and must give neither
  // a point nor a finding.
  const std::string exactly_190 = "40 8" + std::string(185, ' ') + "\n";  // its line feed apart
  const HorizonReading reading =
      read_horizon_text(long_comment + long_numbers + exactly_189 + exactly_190 + "bad\n");
  EXPECT_EQ(azimuths_of(reading.horizon), (std::vector<double>{10.0, 20.0, 30.0, 40.0}));
  ASSERT_EQ(reading.findings.size(), 2u);
  // The comment's first piece holds "# " and 187 of the 200 letters. The 13 left over have no '#'
  // before them any more, so they are read as numbers and refused.
  EXPECT_EQ(reading.findings[0].line, 1);
  EXPECT_TRUE(reading.findings[0].long_line_rest);
  EXPECT_EQ(reading.findings[0].text, std::string(200 - 187, 'x'));
  // Five lines, though more pieces than that: a piece that continues a line does not advance the
  // line number.
  EXPECT_EQ(reading.findings[1].line, 5);
  EXPECT_FALSE(reading.findings[1].long_line_rest);
  EXPECT_EQ(reading.findings[1].text, "bad");
}

TEST(Horizon, CarriageReturnsAreDroppedAndCtrlZEndsTheFile) {
  // The carriage return inside "9\r0" vanishes and leaves 90. The literal is split after \x1a
  // because the digits of "180" would otherwise be taken into the hex escape.
  const HorizonReading reading = read_horizon_text(
      "0 5\r\n9\r0 30\r\n\x1a"
      "180 40\nabc\n");
  EXPECT_EQ(azimuths_of(reading.horizon), (std::vector<double>{0.0, 90.0}));
  // "abc" after the Ctrl-Z would be a finding if it were read.
  EXPECT_TRUE(reading.findings.empty());
  // A last line without its line feed.
  EXPECT_EQ(azimuths_of(read_horizon_text("0 5\n90 30").horizon), (std::vector<double>{0.0, 90.0}));
}

TEST(Horizon, FindingTexts) {
  using K = HorizonFindingKind;
  struct TextCase {
    // Built by hand in the order kind, line, text, long_line_rest, first_line, azimuth_deg, so the
    // wording is tested without the reader.
    HorizonFinding finding;
    const char* file_name;
    const char* text;
  };
  // clang-format off
  const TextCase cases[] = {
      {{K::not_two_numbers, 4, "120 abc", false, 0, 0.0}, kHorizonFileName,
       "HORIZON.TXT line 4 \"120 abc\": not two numbers, ignored"},
      {{K::elevation_outside, 5, "90 95", false, 0, 0.0}, kHorizonFileName,
       "HORIZON.TXT line 5 \"90 95\": elevation beyond +-90 degrees, ignored"},
      {{K::azimuth_not_finite, 2, "1e999 5", false, 0, 0.0}, kHorizonFileName,
       "HORIZON.TXT line 2 \"1e999 5\": azimuth too large, ignored"},
      {{K::azimuth_repeated, 6, "370 5", false, 2, 10.0}, kHorizonFileName,
       "HORIZON.TXT line 6 \"370 5\": azimuth 10 already on line 2, ignored"},
      {{K::azimuth_repeated, 3, "360.25 1", false, 1, 0.25}, kHorizonFileName,
       "HORIZON.TXT line 3 \"360.25 1\": azimuth 0.25 already on line 1, ignored"},
      {{K::not_two_numbers, 1, "xxxx", true, 0, 0.0}, kHorizonFileName,
       "HORIZON.TXT line 1 after 189 characters \"xxxx\": not two numbers, ignored"},
      // The file as given on the command line.
      {{K::not_two_numbers, 7, "a", false, 0, 0.0}, "site/wall.txt",
       "site/wall.txt line 7 \"a\": not two numbers, ignored"},
      // File text as the screen shows it: controls as '?', long text cut.
      {{K::not_two_numbers, 1, "1\x1b[2J 2\t3", false, 0, 0.0}, "h\x1b.txt",
       "h?.txt line 1 \"1?[2J 2 3\": not two numbers, ignored"},
      {{K::not_two_numbers, 1, "0123456789 0123456789 0123456789", false, 0, 0.0},
       kHorizonFileName, "HORIZON.TXT line 1 \"0123456789 012345...\": not two numbers, ignored"},
  };
  // clang-format on
  for (const TextCase& c : cases) {
    // A repeated azimuth is shown reduced and without trailing zeros, 10 for "370" and 0.25 for
    // "360.25". Text from the file is cut to 20 characters, of which the last three are the dots:
    // 17 of the 32 digits and blanks remain. A tab shows as a blank, an escape character as '?',
    // and the file's name is treated the same way.
    EXPECT_EQ(horizon_finding_text(c.finding, c.file_name), c.text);
  }
  // The name the file goes by when none is given.
  EXPECT_EQ(horizon_finding_text(cases[0].finding), cases[0].text);
}

}  // namespace
