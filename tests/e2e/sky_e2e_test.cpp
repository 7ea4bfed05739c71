// Key 2, the live sky plot, and key 3, the visibility and DOP plan, against
// the real program in a pseudo-terminal with the PC clock standing still:
// the PRNs where key 1's azimuth and elevation put them, the counts and DOP
// of key 1's table, 32 satellites in 80 x 24, ASCII or braille by the locale,
// the mask keys, a key leaving at once, resizes, plain terminals and the
// daylight-saving note; the plan's prompt, its PLAN.CSV rows against the live
// screens at the same instants across midnight and a week rollover, and a
// PLAN.CSV that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/plan_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "input/site.h"
#include "orbit/dop.h"
#include "orbit/types.h"
#include "support/sky_plot_check.h"

namespace {

using e2e::case_name;
using e2e::kBannerStart;
using e2e::kLiveHeader;
using e2e::kMaskPrompt;
using e2e::kMenuLast;
using e2e::kPlanClosing;
using e2e::kSkyKeys;
using e2e::Millis;
using e2e::stop_and_continue;
using sky_test::decode_utf8;
using sky_test::TableRow;

constexpr const char* kPlanRetry = "Not a whole number from 0 to 60, please try again";
constexpr const char* kPlanHeader = "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs";
constexpr double kDegree = 3.14159265358979323846 / 180.0;

const std::string kRealAlmanac = std::string(GPSALM_DATA_DIR) + "/yuma_w2379_toa147456.txt";

// The PC clock standing still at `instant` ("YYYY-MM-DD hh:mm:ss", in the
// zone options.tz): libfaketime with an absolute time. A screen that waits
// for the next second waits for ever, so whatever it does on a key it does
// at once.
e2e::RunOptions frozen_at(const std::string& instant) {
  e2e::RunOptions options;
  options.env = {{"LD_PRELOAD", GPSALM_FAKETIME_LIBRARY},
                 {"FAKETIME", instant},
                 {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  return options;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string> screen_lines(const e2e::PtyProcess& p) {
  std::vector<std::string> lines;
  for (int row = 0; row < p.screen().rows(); ++row) lines.push_back(p.screen_line(row));
  return lines;
}

::testing::AssertionResult back_at_menu(e2e::PtyProcess& p, size_t from) {
  ::testing::AssertionResult shown = p.wait_for_output(kMenuLast, e2e::default_timeout(), from);
  if (!shown) return shown;
  return p.wait_for_idle(Millis{100});
}

// ---------------------------------------------------------------- key 1

struct Key1Table {
  std::string time_line;  // "PC Local Time = ..."
  std::string gps_line;   // "GPS Week ..."
  std::vector<TableRow> rows;
  int count = -1;              // the "N SV's" of the count line
  std::vector<int> unhealthy;  // the PRNs of "Unhealthy in the almanac: PRN 4, 17"
};

Key1Table read_key1(const e2e::PtyProcess& p) {
  Key1Table table;
  table.time_line = p.screen_line(2);
  table.gps_line = p.screen_line(3);
  for (int row = 7; row < p.screen().rows(); ++row) {
    const std::string line = p.screen_line(row);
    TableRow r{};
    if (std::sscanf(line.c_str(), "%d %lf %lf", &r.prn, &r.azimuth, &r.elevation) == 3) {
      table.rows.push_back(r);
    }
    if (line.size() > 5 && line.compare(line.size() - 5, 5, " SV's") == 0) {
      std::sscanf(line.c_str() + line.rfind("  "), "%d", &table.count);
    }
    const std::string unhealthy = "Unhealthy in the almanac: PRN";
    if (line.rfind(unhealthy, 0) == 0) {
      for (const std::string& prn : split(line.substr(unhealthy.size()), ',')) {
        table.unhealthy.push_back(std::atoi(prn.c_str()));
      }
    }
  }
  return table;
}

// Key 1 from the menu: its table at the frozen instant, then back.
void visit_key1(e2e::PtyProcess& p, Key1Table* table) {
  const size_t from = p.mark();
  p.send("1");
  ASSERT_TRUE(p.wait_until(
      [&] {
        return p.transcript().find(kLiveHeader, from) != std::string::npos &&
               read_key1(p).count >= 0;
      },
      "key 1's count line"))
      << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  *table = read_key1(p);
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
}

// Key 1's rows as the plot's satellites, those its unhealthy line names with
// a health that is not 0.
std::vector<SkySatellite> satellites_of(const Key1Table& table) {
  std::vector<SkySatellite> sky;
  for (const TableRow& r : table.rows) {
    SkySatellite s{static_cast<int16_t>(r.prn), r.azimuth, r.elevation};
    if (std::count(table.unhealthy.begin(), table.unhealthy.end(), r.prn) > 0) s.health = 63;
    sky.push_back(s);
  }
  return sky;
}

bool unhealthy_row(const Key1Table& table, const TableRow& row) {
  return std::count(table.unhealthy.begin(), table.unhealthy.end(), row.prn) > 0;
}

// Key 1's rows a receiver uses: above the mask, and healthy unless
// `include_unhealthy`.
std::vector<TableRow> rows_used(const Key1Table& table, int mask, bool include_unhealthy = false) {
  std::vector<TableRow> used;
  for (const TableRow& r : table.rows) {
    if (r.elevation > mask && (include_unhealthy || !unhealthy_row(table, r))) used.push_back(r);
  }
  return used;
}

int rows_above(const Key1Table& table, int mask) {
  return static_cast<int>(rows_used(table, mask).size());
}

// ---------------------------------------------------------------- key 2

// The plot's geometry from where the compass letters stand: N on the top
// row, W in the first column, E on W's row, S below N. False, with `why`,
// when they are not where a plot puts them.
bool geometry_from_letters(const std::vector<std::u32string>& cells, SkyGeometry* g,
                           std::string* why) {
  auto at = [&](int row, int column) -> char32_t {
    if (row < 0 || row >= static_cast<int>(cells.size())) return U' ';
    const std::u32string& line = cells[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(line.size()) ? line[column] : U' ';
  };
  auto lone = [&](int row, int column, char32_t letter) {
    return at(row, column) == letter && at(row, column - 1) == U' ' && at(row, column + 1) == U' ';
  };
  *g = SkyGeometry{};
  int north = -1;
  for (int column = 0; column < static_cast<int>(cells.at(0).size()) && north < 0; ++column) {
    if (lone(0, column, U'N')) north = column;
  }
  int west_row = -1;
  for (int row = 1; row < static_cast<int>(cells.size()) && west_row < 0; ++row) {
    if (lone(row, 0, U'W')) west_row = row;
  }
  if (north < 0 || west_row < 0) {
    *why = "no N on the top row or no W in the first column";
    return false;
  }
  int east = -1;
  for (int column = 1; column < static_cast<int>(cells[west_row].size()) && east < 0; ++column) {
    if (lone(west_row, column, U'E')) east = column;
  }
  g->has_plot = true;
  g->centre_row = west_row;
  g->centre_column = north;
  g->vertical_radius = west_row;
  g->horizontal_radius = east - north;
  g->right_column = east + 1;  // a two-digit label may start on E's column
  g->panel_column = g->right_column + 2;
  const std::u32string time = decode_utf8("PC Local Time");
  const size_t time_at = cells[0].find(time);
  g->time_column = time_at == std::u32string::npos ? 0 : static_cast<int>(time_at);
  if (east < 0 || g->horizontal_radius != 2 * g->vertical_radius ||
      !lone(2 * west_row, north, U'S') || time_at == std::u32string::npos) {
    *why = "E, S or the time line not where the N and W put them";
    return false;
  }
  return true;
}

struct SkyScreen {
  std::vector<std::string> lines;
  SkyGeometry geometry{};
};

// The lines of the last frame in the raw output: the text after the last
// cursor-home code, control sequences dropped, split at the line ends. What
// the program wrote, in UTF-8, whatever the emulator makes of it.
std::vector<std::string> last_frame(const std::string& raw) {
  const size_t home = raw.rfind("\x1b[H");
  std::string text;
  for (size_t i = home == std::string::npos ? 0 : home + 3; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      i += 2;
      while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7e)) ++i;
      continue;
    }
    if (raw[i] != '\r') text += raw[i];
  }
  return split(text, '\n');
}

void read_plot(const std::vector<std::string>& lines, SkyScreen* sky) {
  sky->lines = lines;
  std::vector<std::u32string> cells;
  for (const std::string& line : lines) cells.push_back(decode_utf8(line));
  std::string why;
  ASSERT_TRUE(geometry_from_letters(cells, &sky->geometry, &why)) << why;
}

// Key 2 from the menu, the plot as the screen shows it.
void open_sky_plot(e2e::PtyProcess& p, SkyScreen* sky) {
  ASSERT_TRUE(e2e::press(p, "2", kSkyKeys)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  ASSERT_NO_FATAL_FAILURE(read_plot(screen_lines(p), sky)) << p.dump();
}

// Types `keys` and waits for the frame with the mask `mask`.
void type_on_plot(e2e::PtyProcess& p, const std::string& keys, int mask, SkyScreen* sky) {
  const std::string line = "Mask: " + std::to_string(mask) + " deg";
  ASSERT_TRUE(e2e::press(p, keys, line)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  ASSERT_NO_FATAL_FAILURE(read_plot(screen_lines(p), sky)) << p.dump();
  ASSERT_EQ(sky_test::value_after(sky->lines, "Mask:"), std::to_string(mask)) << p.dump();
}

// A list beside the plot, "Below mask: 3 17 ..." and its continuation lines
// indented under the first PRN: the PRNs after `title` into *prns. False
// when no line starts with the title.
bool panel_list(const SkyScreen& sky, const std::string& title, std::string* prns) {
  const std::string indent(title.size(), ' ');
  bool listed = false;
  prns->clear();
  for (const std::string& line : sky.lines) {
    // The figures are ASCII; the plot beside them may be braille.
    const std::u32string cells = decode_utf8(line);
    const size_t column = static_cast<size_t>(sky.geometry.panel_column);
    std::string part;
    for (size_t i = column; i < cells.size(); ++i) {
      part += cells[i] < 0x80 ? static_cast<char>(cells[i]) : '?';
    }
    if (!listed && part.rfind(title, 0) == 0) {
      listed = true;
      *prns = part.substr(title.size());
    } else if (listed && part.rfind(indent + " ", 0) == 0) {
      *prns += part.substr(indent.size());
    } else if (listed) {
      break;
    }
  }
  return listed;
}

// The figures beside the plot against key 1's table at the same instant.
void check_figures(const SkyScreen& sky, const Key1Table& table, int mask) {
  SCOPED_TRACE("mask " + std::to_string(mask));
  EXPECT_EQ(sky_test::value_after(sky.lines, "Above horizon:"), std::to_string(table.count));
  EXPECT_EQ(sky_test::value_after(sky.lines, "Above mask:"),
            std::to_string(rows_above(table, mask)));
  // The DOP of the satellites used: those above the mask, unhealthy ones left out.
  sky_test::expect_dop_figures(sky.lines, rows_used(table, mask), mask);
  std::string below;
  std::string unhealthy;
  for (const TableRow& r : table.rows) {
    if (r.elevation <= mask) below += " " + std::to_string(r.prn);
    if (unhealthy_row(table, r)) unhealthy += " " + std::to_string(r.prn);
  }
  std::string shown_below;
  EXPECT_EQ(panel_list(sky, "Below mask:", &shown_below), !below.empty());
  EXPECT_EQ(shown_below, below);
  std::string shown_unhealthy;
  EXPECT_EQ(panel_list(sky, "Unhealthy, not used:", &shown_unhealthy), !unhealthy.empty());
  EXPECT_EQ(shown_unhealthy, unhealthy);
}

struct PlotCase {
  const char* name;
  std::string almanac;  // copied in as ALMANAC.TXT, with the example SITE.TXT
  std::string instant;  // UTC
};

void PrintTo(const PlotCase& c, std::ostream* out) { *out << c.name; }

class SkyPlotE2e : public ::testing::TestWithParam<PlotCase> {};

// Every PRN at the cell key 1's azimuth and elevation give (or the nearest
// free place), the counts and DOP of key 1's table at the same instant, and
// the mask keys from 0 to 60 and no further.
TEST_P(SkyPlotE2e, LabelsCountsAndDopAreKey1sAtTheSameInstant) {
  const PlotCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(dir.copy_in(c.almanac, "ALMANAC.TXT"));
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  e2e::RunOptions options = frozen_at(c.instant);
  options.rows = 24;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  Key1Table table;
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, &table));
  ASSERT_GE(table.count, 6) << p.dump();
  ASSERT_EQ(table.rows.size(), static_cast<size_t>(table.count));

  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(open_sky_plot(p, &sky));
  EXPECT_EQ(sky.lines[0].substr(static_cast<size_t>(sky.geometry.time_column)), table.time_line);
  EXPECT_EQ(sky.lines[1].substr(static_cast<size_t>(sky.geometry.time_column)), table.gps_line);
  EXPECT_EQ(sky.lines[23], kSkyKeys);
  sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
  check_figures(sky, table, 10);

  for (const auto& [keys, mask] : std::vector<std::pair<std::string, int>>{
           {"+", 11}, {std::string(60, '+'), 60}, {"-", 59}, {std::string(70, '-'), 0}}) {
    ASSERT_NO_FATAL_FAILURE(type_on_plot(p, keys, mask, &sky));
    check_figures(sky, table, mask);
    sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
  }
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

INSTANTIATE_TEST_SUITE_P(
    Sky, SkyPlotE2e,
    ::testing::Values(
        PlotCase{"ExampleSet", e2e::kExampleDir + "/ALMANAC.TXT", "2026-12-24 12:00:00"},
        PlotCase{"ExampleSetAtNight", e2e::kExampleDir + "/ALMANAC.TXT", "2026-12-25 03:17:45"},
        PlotCase{"RealAlmanacW2379", kRealAlmanac, "2025-08-11 12:00:00"}),
    case_name<PlotCase>);

// ---------------------------------------------------------------- 32 satellites

constexpr int kAllUp = 32;
// The example site, Wettzell.
constexpr GeodeticPosition kWettzell{12.8789, 49.1442, 666.0};

// Where satellite k stands from the site: the azimuths by the golden angle,
// the elevations from 5 to 85 degrees.
double target_azimuth(int k) { return std::fmod(137.508 * k, 360.0); }
double target_elevation(int k) { return 5.0 + 80.0 * k / (kAllUp - 1); }

// A YUMA almanac of 32 satellites all above the horizon of kWettzell at GPS
// week 2450, second 388818 (2026-12-24 12:00:00 UTC with GPS-UTC 18 s): each
// on a circular polar orbit of radius 26 560 km through the point in its
// target direction. With the time of applicability at that instant the
// almanac model reduces to x = r cos(u) cos(Omega), y = r cos(u) sin(Omega),
// z = r sin(u), u the mean anomaly and Omega the node's right ascension less
// the earth's turn since the start of the week (IS-GPS-200).
std::string all_up_almanac() {
  constexpr double kToa = 388818.0;                        // s of week
  constexpr double kEarthRotationRate = 7.2921151467e-05;  // rad/s, IS-GPS-200
  constexpr double kRadius = 26560.0e3;                    // m
  // Directions in the program's local frame, whose up is the site's
  // geocentric direction.
  const EcefPosition s = geodetic_to_ecef(kWettzell);
  const double lon = std::atan2(s.y, s.x);
  const double lat = std::atan2(s.z, std::hypot(s.x, s.y));
  const double east[3] = {-std::sin(lon), std::cos(lon), 0.0};
  const double north[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                           std::cos(lat)};
  const double up[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                        std::sin(lat)};
  const double site[3] = {s.x, s.y, s.z};
  std::string text;
  for (int k = 0; k < kAllUp; ++k) {
    const double az = target_azimuth(k) * kDegree;
    const double el = target_elevation(k) * kDegree;
    double d[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = std::cos(el) * std::sin(az) * east[i] + std::cos(el) * std::cos(az) * north[i] +
             std::sin(el) * up[i];
    }
    // |site + rho d| = kRadius.
    const double sd = site[0] * d[0] + site[1] * d[1] + site[2] * d[2];
    const double ss = site[0] * site[0] + site[1] * site[1] + site[2] * site[2];
    const double rho = -sd + std::sqrt(sd * sd - ss + kRadius * kRadius);
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = site[i] + rho * d[i];
    const double u = std::asin(p[2] / kRadius);
    const double node = std::remainder(std::atan2(p[1], p[0]) + kEarthRotationRate * kToa,
                                       2.0 * 3.14159265358979323846);
    char record[1024];
    std::snprintf(record, sizeof record,
                  "******** Week 402 almanac for PRN-%02d ********\n"
                  "ID:                         %02d\n"
                  "Health:                     000\n"
                  "Eccentricity:               0.0000000000E+000\n"
                  "Time of Applicability(s):  %.4f\n"
                  "Orbital Inclination(rad):   1.5707963268\n"
                  "Rate of Right Ascen(r/s):   0.0000000000E+000\n"
                  "SQRT(A)  (m 1/2):           %.6f\n"
                  "Right Ascen at Week(rad):   %.10E\n"
                  "Argument of Perigee(rad):   0.000000000\n"
                  "Mean Anom(rad):             %.10E\n"
                  "Af0(s):                     0.0000000000E+000\n"
                  "Af1(s/s):                   0.0000000000E+000\n"
                  "week:                        402\n\n",
                  k + 1, k + 1, kToa, std::sqrt(kRadius), node, u);
    text += record;
  }
  return text;
}

// All 32 above the horizon: key 1 lists them (in a window tall enough), and
// the sky plot in 80 x 24 draws every PRN in its place with the figures and
// the keys' line, no line wider than the window.
TEST(SkyPlotWindowE2e, ThirtyTwoSatellitesAboveTheHorizonFitIn80x24) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", all_up_almanac()));
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
  options.rows = 45;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  Key1Table table;
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, &table));
  ASSERT_EQ(table.count, kAllUp) << p.dump();
  ASSERT_EQ(table.rows.size(), static_cast<size_t>(kAllUp));
  for (const TableRow& r : table.rows) {
    // The almanac's printed elements put each satellite within a few
    // thousandths of a degree of its target; key 1 prints to 0.01.
    EXPECT_NEAR(r.elevation, target_elevation(r.prn - 1), 0.02) << r.prn;
    EXPECT_NEAR(std::remainder(r.azimuth - target_azimuth(r.prn - 1), 360.0), 0.0, 0.02) << r.prn;
  }

  size_t from = p.mark();
  p.resize(24, 80);
  ASSERT_TRUE(back_at_menu(p, from)) << p.dump();
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(open_sky_plot(p, &sky));
  ASSERT_EQ(p.screen().rows(), 24);
  for (const std::string& line : sky.lines) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(sky.lines[23], kSkyKeys);
  EXPECT_EQ(sky.lines[0].substr(static_cast<size_t>(sky.geometry.time_column)), table.time_line);
  EXPECT_EQ(sky.geometry.vertical_radius, 11) << "the plot uses the window's height";
  sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
  check_figures(sky, table, 10);
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- the locale

struct LocaleCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  bool braille;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class SkyPlotLocaleE2e : public ::testing::TestWithParam<LocaleCase> {};

// Braille circles only when the locale's character set is UTF-8, plain ASCII
// otherwise; the labels stand in the same cells either way.
TEST_P(SkyPlotLocaleE2e, AsciiWithoutUtf8AndBrailleWithIt) {
  const LocaleCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
  options.rows = 24;
  for (const auto& var : c.env) options.env.push_back(var);
  options.unset_env = c.unset;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  Key1Table table;
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, &table));
  const size_t start = p.raw_output().size();
  ASSERT_TRUE(e2e::press(p, "2", "Mask: 10 deg")) << p.dump();
  ASSERT_TRUE(p.wait_for_raw(kSkyKeys, e2e::default_timeout(), start)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const std::string frame_bytes = p.raw_output().substr(start);
  int braille = 0;
  bool ascii = true;
  for (char32_t ch : decode_utf8(frame_bytes)) {
    braille += ch >= 0x2800 && ch <= 0x28FF ? 1 : 0;
    ascii = ascii && ch < 0x80;
  }
  if (c.braille) {
    EXPECT_GT(braille, 100);
  } else {
    EXPECT_TRUE(ascii);
  }
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(read_plot(last_frame(p.raw_output()), &sky));
  ASSERT_EQ(sky.lines.size(), 24u);
  for (const std::string& line : sky.lines) EXPECT_LE(decode_utf8(line).size(), 79u) << line;
  sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
  check_figures(sky, table, 10);
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

INSTANTIATE_TEST_SUITE_P(
    Sky, SkyPlotLocaleE2e,
    ::testing::Values(LocaleCase{"C", {}, {}, false},
                      LocaleCase{"LangUtf8", {{"LANG", "C.UTF-8"}}, {"LC_ALL"}, true},
                      LocaleCase{"LcCtypeUtf8", {{"LC_CTYPE", "C.UTF-8"}}, {"LC_ALL"}, true},
                      LocaleCase{"LcAllCOverridesLang", {{"LANG", "C.UTF-8"}}, {}, false},
                      LocaleCase{
                          "UnknownUtf8Locale", {{"LANG", "xx_XX.UTF-8"}}, {"LC_ALL"}, false}),
    case_name<LocaleCase>);

// ---------------------------------------------------------------- keys, windows, terminals

// The clock stands still, so the next second never comes: whatever happens
// on a key happens at once. '+' draws the same second with the new mask; a
// resize draws it for the new window, a continue after a stop draws it
// again; an arrow key, like any key but '+' and '-', leaves.
TEST(SkyPlotKeysE2e, KeysActAtOnceAndAResizeOrAContinueRedraws) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
  options.rows = 24;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  Key1Table table;
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, &table));
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(open_sky_plot(p, &sky));
  ASSERT_NO_FATAL_FAILURE(type_on_plot(p, "+", 11, &sky));

  struct Window {
    int rows, cols;
  };
  for (const Window& w : {Window{15, 60}, Window{40, 120}, Window{24, 80}}) {
    SCOPED_TRACE(std::to_string(w.rows) + "x" + std::to_string(w.cols));
    const size_t from = p.mark();
    p.resize(w.rows, w.cols);
    // The keys' line as the window's width cuts it.
    const std::string keys = std::string(kSkyKeys).substr(0, static_cast<size_t>(w.cols - 1));
    ASSERT_TRUE(p.wait_until(
        [&] {
          return p.screen_line(w.rows - 1) == keys &&
                 p.transcript().find(keys, from) != std::string::npos;
        },
        "the plot drawn again for the new window"))
        << p.dump();
    ASSERT_TRUE(p.wait_for_idle(Millis{100}));
    ASSERT_NO_FATAL_FAILURE(read_plot(screen_lines(p), &sky)) << p.dump();
    // The plot is as big as this window allows.
    EXPECT_EQ(sky.geometry.vertical_radius, sky_geometry(w.cols, w.rows).vertical_radius);
    for (const std::string& line : sky.lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(w.cols - 1)) << line;
    }
    EXPECT_EQ(sky_test::value_after(sky.lines, "Mask:"), "11");
    sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
    check_figures(sky, table, 11);
  }
  size_t from = p.mark();
  ASSERT_TRUE(stop_and_continue(p)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kSkyKeys, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  ASSERT_NO_FATAL_FAILURE(read_plot(screen_lines(p), &sky)) << p.dump();
  EXPECT_EQ(sky_test::value_after(sky.lines, "Mask:"), "11");
  sky_test::check_plot(sky.lines, sky.geometry, satellites_of(table));
  from = p.mark();
  p.send("\x1b[A");
  ASSERT_TRUE(back_at_menu(p, from)) << p.dump();
  EXPECT_EQ(p.count_in_output(kBannerStart, from), 1u);
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Without cursor codes each frame starts a line of its own and nothing but
// text is written; with NO_COLOR no colour codes at all.
TEST(SkyPlotKeysE2e, PlainTerminalsAndNoColour) {
  struct TermCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    bool cursor_codes;
  };
  const TermCase cases[] = {{"TERM=dumb", {{"TERM", "dumb"}}, false},
                            {"NO_COLOR", {{"NO_COLOR", "1"}}, true}};
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
    for (const auto& var : c.env) options.env.push_back(var);
    e2e::PtyProcess p(dir, options);
    ASSERT_TRUE(p.wait_for_output(kMenuLast)) << p.dump();
    ASSERT_TRUE(p.wait_for_idle(Millis{100}));
    const size_t start = p.raw_output().size();
    p.send("2");
    ASSERT_TRUE(p.wait_for_raw(kSkyKeys, e2e::default_timeout(), start)) << p.dump();
    p.send("+");
    ASSERT_TRUE(p.wait_for_raw("Mask: 11 deg", e2e::default_timeout(), start)) << p.dump();
    ASSERT_TRUE(p.wait_for_raw(kSkyKeys, e2e::default_timeout(),
                               p.raw_output().find("Mask: 11 deg", start)))
        << p.dump();
    p.send("x");
    ASSERT_TRUE(p.wait_for_raw(kMenuLast, e2e::default_timeout(), p.raw_output().rfind(kSkyKeys)))
        << p.dump();
    EXPECT_TRUE(e2e::quit_at_menu(p));
    const std::string raw = p.raw_output();
    EXPECT_EQ(raw.find("\x1b[3"), std::string::npos) << e2e::escape_bytes(raw.substr(0, 300));
    EXPECT_EQ(raw.find("\x1b[9"), std::string::npos);
    EXPECT_EQ(raw.find('\x1b') != std::string::npos, c.cursor_codes);
    if (!c.cursor_codes) {
      // The second frame's first line starts after the first frame's last.
      const size_t first_keys = raw.find(kSkyKeys, start);
      ASSERT_NE(first_keys, std::string::npos);
      const size_t after = first_keys + std::string(kSkyKeys).size();
      EXPECT_EQ(raw.substr(after, 2), "\r\n") << e2e::escape_bytes(raw.substr(after, 40));
    }
  }
}

// SITE.TXT says +1.00 (Central European winter time) while the PC clock is on
// summer time: the note key 1 shows stands beside the plot, its words
// wrapped to the figures' width.
TEST(SkyPlotKeysE2e, TheDaylightSavingNoteStandsBesideThePlot) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  std::string site = dir.read_file("SITE.TXT").value_or("");
  const size_t hours_line = site.find("0.0 ; hours");
  ASSERT_NE(hours_line, std::string::npos) << site;
  site.replace(hours_line, 3, "1.0");
  ASSERT_TRUE(dir.write_file("SITE.TXT", site));
  e2e::RunOptions options = frozen_at("2026-07-01 14:00:00");
  options.tz = "Europe/Berlin";
  options.rows = 24;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(open_sky_plot(p, &sky));
  const size_t column = static_cast<size_t>(sky.geometry.panel_column);
  int note_row = -1;
  for (int row = 0; row < 24; ++row) {
    if (sky.lines[row].find("Note:") != std::string::npos) note_row = row;
  }
  ASSERT_GE(note_row, 0) << p.dump();
  EXPECT_EQ(sky.lines[note_row].substr(column), "Note: the PC clock is now");
  EXPECT_EQ(sky.lines[note_row + 1].substr(column), "UTC+2.00, SITE.TXT says +1.00");
  EXPECT_LT(note_row + 1, 23);
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- key 3

constexpr const char* kPlanTitle = "Visibility and DOP plan for ";

// PLAN.CSV's lines but each run's title line, each split at its commas; the
// title lines into *titles.
std::vector<std::vector<std::string>> csv_lines(const std::string& text,
                                                std::vector<std::string>* titles = nullptr) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : split(text, '\n')) {
    if (line.rfind(kPlanTitle, 0) == 0) {
      if (titles != nullptr) titles->push_back(line);
    } else if (!line.empty()) {
      lines.push_back(split(line, ','));
    }
  }
  return lines;
}

// The title line key 3 writes for the example set with `mask`.
std::string example_plan_title(int mask) {
  return std::string(kPlanTitle) +
         "Geodetic Observatory Wettzell LON 12.878900 LAT 49.144200, mask " + std::to_string(mask) +
         " deg, almanac week 2450 toa 405504";
}

// Key 3 from the menu: Enter at the start and hours prompts, the answers
// typed at the mask prompt (all but the last refused and asked again),
// Enter at the window prompt, then the chart.
void run_plan(e2e::PtyProcess& p, const std::vector<std::string>& answers) {
  ASSERT_TRUE(e2e::key3_at_mask_prompt(p)) << p.dump();
  size_t from = p.mark();
  for (size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE("answer \"" + answers[i] + "\"");
    ASSERT_TRUE(p.wait_for_idle(Millis{100}));
    from = p.mark();
    p.send(answers[i] + "\r");
    if (i + 1 < answers.size()) {
      ASSERT_TRUE(p.wait_for_output(kPlanRetry, e2e::default_timeout(), from)) << p.dump();
      ASSERT_TRUE(p.wait_for_output(kMaskPrompt, e2e::default_timeout(), from)) << p.dump();
    }
  }
  ASSERT_TRUE(e2e::answer_prompt(p, e2e::kWindowPrompt, "", &from)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPlanClosing, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
}

// The step of `row` against the live screens at its instant: key 1's
// satellites above the mask (its unhealthy ones left out), the sky plot's
// count and DOP figures.
void check_step(const std::vector<std::string>& row, const Key1Table& table, const SkyScreen& sky,
                int mask) {
  ASSERT_EQ(row.size(), 7u);
  std::vector<int> prns;
  for (const TableRow& r : rows_used(table, mask)) prns.push_back(r.prn);
  std::sort(prns.begin(), prns.end());
  std::string listed;
  for (int prn : prns) listed += (listed.empty() ? "" : " ") + std::to_string(prn);
  EXPECT_EQ(row[1], std::to_string(prns.size()));
  EXPECT_EQ(row[6], listed);
  if (mask == kDefaultMaskDegrees) {
    EXPECT_EQ(row[1], sky_test::value_after(sky.lines, "Above mask:"));
    EXPECT_EQ(row[2], sky_test::value_after(sky.lines, "PDOP"));
    EXPECT_EQ(row[3], sky_test::value_after(sky.lines, "HDOP"));
    EXPECT_EQ(row[4], sky_test::value_after(sky.lines, "VDOP"));
    EXPECT_EQ(row[5], sky_test::value_after(sky.lines, "GDOP"));
  }
}

// The live screens at a frozen instant: key 1's table and the sky plot.
void live_screens(e2e::PtyProcess& p, Key1Table* table, SkyScreen* sky) {
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, table));
  ASSERT_NO_FATAL_FAILURE(open_sky_plot(p, sky));
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
}

// Enter takes the mask of 10: a header and 144 ten-minute steps from the PC
// clock's time appended to PLAN.CSV, the first step what the live screens
// show at that instant; the chart drawn again on a resize and after a stop,
// ESC back to the menu; a second plan appends its own header and steps.
TEST(PlanE2e, TheDayFromNowAppendedWithTheLiveScreensFirstStep) {
  const std::string now = "2026-12-24 12:00:00";
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = frozen_at(now);
  options.rows = 24;
  e2e::PtyProcess p(dir, options);
  Key1Table table;
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(live_screens(p, &table, &sky));

  ASSERT_NO_FATAL_FAILURE(run_plan(p, {""}));
  EXPECT_EQ(p.screen_line(0).rfind("Visibility and DOP plan, SV's above 10 deg,", 0), 0u)
      << p.dump();
  EXPECT_EQ(p.screen_line(17), "Data appended to the file PLAN.CSV") << p.dump();
  EXPECT_NE(p.screen_line(19).find(kPlanClosing), std::string::npos) << p.dump();
  const std::string first = dir.read_file("PLAN.CSV").value_or("");
  std::vector<std::vector<std::string>> lines = csv_lines(first);
  ASSERT_EQ(lines.size(), 1u + 144u) << first.substr(0, 400);
  EXPECT_EQ(e2e::first_lines(first, 2), example_plan_title(10) + "\n" + kPlanHeader + "\n");
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    ASSERT_EQ(lines[i].size(), 7u);
    EXPECT_EQ(lines[i][0], e2e::time_after(now, 600L * static_cast<long>(i - 1)));
    const size_t prns = lines[i][6].empty() ? 0 : split(lines[i][6], ' ').size();
    EXPECT_EQ(lines[i][1], std::to_string(prns));
  }
  EXPECT_EQ(lines[1][0], now);
  check_step(lines[1], table, sky, 10);

  // A resize draws the chart again; ESC returns.
  size_t from = p.mark();
  p.resize(30, 90);
  ASSERT_TRUE(p.wait_for_output(kPlanClosing, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  EXPECT_EQ(p.count_in_output("Visibility and DOP plan, SV's above 10 deg,", from), 1u);
  from = p.mark();
  ASSERT_TRUE(stop_and_continue(p)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPlanClosing, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  EXPECT_EQ(p.count_in_output("Visibility and DOP plan, SV's above 10 deg,", from), 1u);
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();

  ASSERT_NO_FATAL_FAILURE(run_plan(p, {"15"}));
  EXPECT_NE(p.screen_text().find("Visibility and DOP plan, SV's above 15 deg,"), std::string::npos)
      << p.dump();
  const std::string both = dir.read_file("PLAN.CSV").value_or("");
  ASSERT_EQ(both.substr(0, first.size()), first);
  lines = csv_lines(both.substr(first.size()));
  ASSERT_EQ(lines.size(), 1u + 144u);
  EXPECT_EQ(e2e::first_lines(both.substr(first.size()), 2),
            example_plan_title(15) + "\n" + kPlanHeader + "\n");
  EXPECT_EQ(lines[1][0], now);
  check_step(lines[1], table, sky, 15);
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Anything but a whole number from 0 to 60 is asked again; 0 takes every
// healthy satellite above the horizon.
TEST(PlanE2e, AnAnswerThatIsNotAWholeNumberFrom0To60IsAskedAgain) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  Key1Table table;
  ASSERT_NO_FATAL_FAILURE(visit_key1(p, &table));
  const size_t from = p.mark();
  const std::vector<std::string> answers = {"abc", "61", "-1", "7.5", "1 2", "+5", "0"};
  ASSERT_NO_FATAL_FAILURE(run_plan(p, answers));
  EXPECT_EQ(p.count_in_output(kPlanRetry, from), answers.size() - 1);
  EXPECT_EQ(p.count_in_output(kMaskPrompt, from), answers.size());
  EXPECT_NE(p.screen_text().find("Visibility and DOP plan, SV's above 0 deg,"), std::string::npos)
      << p.dump();
  const std::vector<std::vector<std::string>> lines =
      csv_lines(dir.read_file("PLAN.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 145u);
  ASSERT_EQ(table.unhealthy, std::vector<int>{10});
  EXPECT_EQ(lines[1][1], std::to_string(table.count - 1));
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// From Saturday 23:00 UTC the day runs over midnight into Sunday and over
// the GPS week's end (Saturday 23:59:42 UTC); the step at Sunday 00:00 is
// what the live screens show at that instant, in the new week.
TEST(PlanE2e, ADayAcrossMidnightAndTheWeekRollover) {
  const std::string start = "2026-12-26 23:00:00";
  const std::string midnight = "2026-12-27 00:00:00";
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  std::vector<std::vector<std::string>> lines;
  {
    e2e::RunOptions options = frozen_at(start);
    options.rows = 24;
    e2e::PtyProcess p(dir, options);
    Key1Table table;
    SkyScreen sky;
    ASSERT_NO_FATAL_FAILURE(live_screens(p, &table, &sky));
    EXPECT_EQ(table.gps_line, "GPS Week 2450           Secs 601218");
    ASSERT_NO_FATAL_FAILURE(run_plan(p, {""}));
    lines = csv_lines(dir.read_file("PLAN.CSV").value_or(""));
    ASSERT_EQ(lines.size(), 145u);
    check_step(lines[1], table, sky, 10);
    ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
    EXPECT_TRUE(e2e::quit_at_menu(p));
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i][0], e2e::time_after(start, 600L * static_cast<long>(i - 1))) << i;
  }
  EXPECT_EQ(lines.back()[0], "2026-12-27 22:50:00");
  ASSERT_EQ(lines[7][0], midnight);

  e2e::RunOptions options = frozen_at(midnight);
  options.rows = 24;
  e2e::PtyProcess p(dir, options);
  Key1Table table;
  SkyScreen sky;
  ASSERT_NO_FATAL_FAILURE(live_screens(p, &table, &sky));
  EXPECT_EQ(table.gps_line, "GPS Week 2451           Secs     18");
  check_step(lines[7], table, sky, 10);
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// A PLAN.CSV that cannot be opened (a directory in its place): the bell, the
// message, exit code 1, the terminal given back.
TEST(PlanE2e, APlanCsvThatCannotBeWrittenEndsTheProgram) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_EQ(mkdir(dir.file_path("PLAN.CSV").c_str(), 0700), 0);
  e2e::PtyProcess p(dir, frozen_at("2026-12-24 12:00:00"));
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  const int bells = p.bell_count();
  ASSERT_TRUE(e2e::key3_at_mask_prompt(p)) << p.dump();
  ASSERT_TRUE(e2e::key3_mask_and_window(p, "")) << p.dump();
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && s.exited && s.code == 1) << s.describe() << "\n" << p.dump();
  EXPECT_NE(p.screen_text().find("Could not open PLAN.CSV, aborting program"), std::string::npos)
      << p.dump();
  EXPECT_EQ(p.bell_count(), bells + 1);
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  EXPECT_EQ(p.transcript().find("Data appended to the file PLAN.CSV"), std::string::npos);
}

}  // namespace
