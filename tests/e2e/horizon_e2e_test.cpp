// The site's horizon end to end: a wall of 60 degrees from azimuth 90 to 270
// removes exactly the satellites behind it, alike in key 2, key 3, `gpsalm
// plan` and `gpsalm sky --csv` at the same instant; the horizon is drawn on
// the sky plot; its bad lines are named on the menu (and on standard error
// by the commands); --horizon names another file, which must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/plan_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::kMenuLast;
using e2e::kSkyKeys;
using e2e::lines_of;
using e2e::Millis;
using e2e::PtyProcess;
using e2e::TempDir;

constexpr const char* kPlanAppended = "Data appended to the file PLAN.CSV";
const std::string kInstant = "2026-12-24 12:00:00";

// A wall of 60 degrees from azimuth 90 to 270, falling to 0 within a tenth
// of a degree on either side, its lines in no order, with comments.
constexpr const char* kWall =
    "# a building to the south\n"
    "270 60\n"
    "90 60   # its east corner\n"
    "89.9 0\n"
    "\n"
    "270.1 0\n";

// The wall's elevation at an azimuth away from its two ramps.
double wall_at(double azimuth) { return azimuth >= 90.0 && azimuth <= 270.0 ? 60.0 : 0.0; }
bool on_a_ramp(double azimuth) {
  return (azimuth > 89.9 && azimuth < 90.0) || (azimuth > 270.0 && azimuth < 270.1);
}

e2e::RunOptions frozen_at(const std::string& instant) {
  e2e::RunOptions options;
  options.env = {{"LD_PRELOAD", GPSALM_FAKETIME_LIBRARY},
                 {"FAKETIME", instant},
                 {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  return options;
}

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args) {
  CommandOptions options;
  options.args = std::move(args);
  return e2e::run_command(dir.path(), options);
}

struct SkyRow {
  int prn;
  double azimuth, elevation;
  int health;
  int masked;
};

// The rows of `gpsalm sky --csv`.
std::vector<SkyRow> sky_rows(const std::string& csv) {
  std::vector<SkyRow> rows;
  for (const std::string& line : lines_of(csv)) {
    SkyRow r{};
    if (std::sscanf(line.c_str(), "%d,%lf,%lf,%*f,%*f,%*f,%*f,%d,%d", &r.prn, &r.azimuth,
                    &r.elevation, &r.health, &r.masked) == 5) {
      rows.push_back(r);
    }
  }
  return rows;
}

std::string joined(const std::vector<int>& prns) {
  std::string text;
  for (int prn : prns) text += (text.empty() ? "" : " ") + std::to_string(prn);
  return text;
}

// The value after `name` on a line of the screen ("Above mask:    7 SV's").
std::string value_after(const PtyProcess& p, const std::string& name) {
  for (int row = 0; row < p.screen().rows(); ++row) {
    const std::string line = p.screen_line(row);
    const size_t at = line.find(name);
    if (at == std::string::npos) continue;
    size_t start = at + name.size();
    while (start < line.size() && line[start] == ' ') ++start;
    const size_t end = line.find("  ", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return "";
}

::testing::AssertionResult back_at_menu(PtyProcess& p, size_t from) {
  ::testing::AssertionResult shown = p.wait_for_output(kMenuLast, e2e::default_timeout(), from);
  if (!shown) return shown;
  return p.wait_for_idle(Millis{100});
}

// Key 3 with Enter at each of its prompts, waiting for its first page.
::testing::AssertionResult plan_with_defaults(PtyProcess& p) {
  const size_t from = p.mark();
  ::testing::AssertionResult answered = e2e::key3_at_mask_prompt(p);
  if (answered) answered = e2e::key3_mask_and_window(p, "");
  if (!answered) return answered;
  ::testing::AssertionResult drawn = p.wait_for_output(kPlanAppended, e2e::default_timeout(), from);
  if (!drawn) return drawn;
  return p.wait_for_idle(Millis{100});
}

TEST(HorizonE2e, AWallRemovesExactlyTheSatellitesBehindItEverywhere) {
  TempDir open_sky;
  ASSERT_TRUE(e2e::write_example_set(open_sky));
  TempDir walled;
  ASSERT_TRUE(e2e::write_example_set(walled));
  ASSERT_TRUE(walled.write_file("HORIZON.TXT", kWall));

  // gpsalm sky --csv: the same rows, masked 1 exactly behind the wall or
  // below the mask.
  const std::vector<std::string> sky = {"sky", "--csv", "--at", kInstant, "--mask", "10"};
  const CommandResult open_csv = gpsalm(open_sky, sky);
  const CommandResult walled_csv = gpsalm(walled, sky);
  ASSERT_EQ(open_csv.code, 0) << open_csv.describe();
  ASSERT_EQ(walled_csv.code, 0) << walled_csv.describe();
  const std::vector<SkyRow> open_rows = sky_rows(open_csv.out);
  const std::vector<SkyRow> rows = sky_rows(walled_csv.out);
  ASSERT_EQ(rows.size(), open_rows.size());
  std::vector<int> used;
  std::vector<int> masked;
  int behind = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SkyRow& r = rows[i];
    SCOPED_TRACE("PRN " + std::to_string(r.prn));
    ASSERT_FALSE(on_a_ramp(r.azimuth));
    EXPECT_EQ(r.prn, open_rows[i].prn);
    EXPECT_EQ(open_rows[i].masked, r.elevation <= 10.0 ? 1 : 0);
    const bool below = r.elevation <= std::max(10.0, wall_at(r.azimuth));
    EXPECT_EQ(r.masked, below ? 1 : 0);
    if (below) masked.push_back(r.prn);
    if (below && r.elevation > 10.0) ++behind;
    if (!below && r.health == 0) used.push_back(r.prn);
  }
  ASSERT_GE(behind, 2) << "the wall should hide some satellites above the mask\n" << walled_csv.out;
  std::sort(used.begin(), used.end());

  // gpsalm plan: the first step holds exactly the satellites used; its
  // title names the horizon file.
  const CommandResult plan = gpsalm(walled, {"plan", "--at", kInstant, "--hours", "1"});
  ASSERT_EQ(plan.code, 0) << plan.describe();
  const std::vector<std::string> plan_rows = lines_of(plan.out);
  ASSERT_EQ(plan_rows.size(), 7u);
  const std::string first = plan_rows[1];
  EXPECT_EQ(first.rfind(kInstant + "," + std::to_string(used.size()) + ",", 0), 0u) << first;
  EXPECT_EQ(first.substr(first.rfind(',') + 1), joined(used));
  EXPECT_NE(plan.err.find("mask 10 deg, almanac week 2450 toa 405504, horizon HORIZON.TXT\n"),
            std::string::npos)
      << plan.err;

  // Key 2 at the same instant: the count, the list below the mask, the
  // horizon drawn; key 3: PLAN.CSV's first step is the plan's.
  e2e::RunOptions options = frozen_at(kInstant);
  options.rows = 24;
  PtyProcess p(walled, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "2", kSkyKeys)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  EXPECT_EQ(value_after(p, "Above mask:"), std::to_string(used.size()) + " SV's") << p.dump();
  EXPECT_EQ(value_after(p, "Mask:"), "10 deg + horizon") << p.dump();
  std::vector<int> below_shown;
  bool listing = false;
  for (int row = 0; row < p.screen().rows(); ++row) {
    const std::string line = p.screen_line(row);
    const size_t at = line.find("Below mask:");
    const size_t cut = at != std::string::npos ? at + 11 : line.find("            ");
    if (at != std::string::npos) listing = true;
    if (!listing) continue;
    if (at == std::string::npos && line.find("Unhealthy") != std::string::npos) break;
    int prn = 0;
    int used_chars = 0;
    for (const char* s = line.c_str() + std::min(cut, line.size());
         std::sscanf(s, "%d%n", &prn, &used_chars) == 1; s += used_chars) {
      below_shown.push_back(prn);
    }
    if (at == std::string::npos) break;
  }
  EXPECT_EQ(joined(below_shown), joined(masked)) << p.dump();
  // The wall's line in its own character, inside the plot's lower half.
  int wall_cells = 0;
  for (int row = 12; row < 23; ++row) {
    const std::string line = p.screen_line(row);
    wall_cells += static_cast<int>(std::count(line.begin(), line.begin() + 46, '#'));
  }
  EXPECT_GE(wall_cells, 20) << p.dump();
  for (int row = 0; row < 11; ++row) {
    EXPECT_EQ(p.screen_line(row).find('#'), std::string::npos) << p.dump();
  }
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();

  ASSERT_TRUE(plan_with_defaults(p)) << p.dump();
  const std::vector<std::string> file = lines_of(walled.read_file("PLAN.CSV").value_or(""));
  ASSERT_GE(file.size(), 3u);
  EXPECT_NE(file[0].find(", horizon HORIZON.TXT"), std::string::npos) << file[0];
  EXPECT_EQ(file[2], first);
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Lines that cannot be used are named on the menu's warning block, after
// the other findings, and on standard error by the commands, which use the
// good lines alone.
TEST(HorizonE2e, BadLinesAreNamedOnTheMenuAndOnStandardError) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_TRUE(dir.write_file("HORIZON.TXT",
                             "0 5\n"
                             "120 abc\n"
                             "90 95\n"
                             "360 7  # north again\n"
                             "180 20 30\n"
                             "\x1b[31m 1\n"));
  const std::vector<std::string> findings = {
      "HORIZON.TXT line 2 \"120 abc\": not two numbers, ignored",
      "HORIZON.TXT line 3 \"90 95\": elevation beyond +-90 degrees, ignored",
      "HORIZON.TXT line 4 \"360 7  # north again\": azimuth 0 already on line 1, ignored",
      "HORIZON.TXT line 5 \"180 20 30\": not two numbers, ignored",
      "HORIZON.TXT line 6 \"?[31m 1\": not two numbers, ignored",
  };
  e2e::RunOptions options = frozen_at(kInstant);
  options.rows = 40;
  options.cols = 100;
  PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  const std::string screen = p.screen_text();
  size_t at = 0;
  for (const std::string& line : findings) {
    const size_t found = screen.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << p.dump();
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(p.colour_of_text(findings[0]), e2e::kRed) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));

  std::string said;
  for (const std::string& line : findings) said += line + "\n";
  const std::vector<std::vector<std::string>> commands = {
      {"sky", "--csv", "--at", kInstant}, {"plan", "--at", kInstant, "--hours", "1"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const CommandResult r = gpsalm(dir, args);
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  }
}

// --horizon reads another file, relative to -C's folder; a file that is not
// there is refused (exit code 1, one line naming it); without --horizon a
// folder without HORIZON.TXT plans as an open sky.
TEST(HorizonE2e, TheHorizonOptionNamesAFileThatMustBeThere) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_TRUE(dir.write_file("south wall.txt", kWall));
  const std::vector<std::string> base = {"plan", "--at", kInstant, "--hours", "1"};
  const CommandResult open_sky = gpsalm(dir, base);
  std::vector<std::string> with = base;
  with.insert(with.end(), {"--horizon", "south wall.txt", "-C", dir.path()});
  const CommandResult walled = gpsalm(dir, with);
  ASSERT_EQ(open_sky.code, 0) << open_sky.describe();
  ASSERT_EQ(walled.code, 0) << walled.describe();
  EXPECT_NE(open_sky.out, walled.out);
  EXPECT_EQ(open_sky.err.find(", horizon"), std::string::npos) << open_sky.err;
  EXPECT_NE(walled.err.find(", horizon south wall.txt\n"), std::string::npos) << walled.err;
  ASSERT_TRUE(dir.write_file("HORIZON.TXT", kWall));
  EXPECT_EQ(gpsalm(dir, base).out, walled.out);

  for (const char* command : {"sky", "plan"}) {
    SCOPED_TRACE(command);
    const CommandResult missing = gpsalm(dir, {command, "--horizon", "none.txt", "--at", kInstant});
    EXPECT_TRUE(missing.exited && missing.code == 1) << missing.describe();
    EXPECT_EQ(missing.out, "");
    ASSERT_FALSE(missing.err.empty());
    EXPECT_EQ(lines_of(missing.err).back(),
              "gpsalm: none.txt: < none.txt > File Not Found, Please see < _README_.TXT >");
  }
}

}  // namespace
