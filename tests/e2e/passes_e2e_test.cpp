// `gpsalm passes` as a script runs it: the CSV's header and rows in their
// order, each rise and set to the second against `gpsalm sky --csv` at that
// second and the one before, passes in progress at the start and the end,
// a horizon splitting passes, unhealthy satellites, the options' defaults
// and refusals, and a daylight-saving change of the machine's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/plan_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::lines_of;
using e2e::TempDir;

const std::string kInstant = "2026-12-24 12:00:00";
constexpr const char* kHeader =
    "prn,rise,rise_azimuth_deg,max_elevation_deg,max_at,set,set_azimuth_deg";

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args,
                     const std::string& tz = "UTC") {
  CommandOptions options;
  options.args = std::move(args);
  options.tz = tz;
  return e2e::run_command(dir.path(), options);
}

struct PassRow {
  int prn = 0;
  std::string rise, max_at, set;  // "YYYY-MM-DD hh:mm:ss", empty outside the plan
  std::string rise_azimuth, set_azimuth;
  double max_elevation = 0.0;
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The rows of the CSV, after checking its header and each row's shape.
std::vector<PassRow> pass_rows(const std::string& csv) {
  std::vector<PassRow> rows;
  const std::vector<std::string> lines = lines_of(csv);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return rows;
  EXPECT_EQ(lines[0], kHeader);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields_of(lines[i]);
    EXPECT_EQ(f.size(), 7u) << lines[i];
    if (f.size() != 7) continue;
    PassRow r;
    r.prn = std::stoi(f[0]);
    r.rise = f[1];
    r.rise_azimuth = f[2];
    r.max_elevation = std::stod(f[3]);
    r.max_at = f[4];
    r.set = f[5];
    r.set_azimuth = f[6];
    EXPECT_EQ(r.rise.empty(), r.rise_azimuth.empty()) << lines[i];
    EXPECT_EQ(r.set.empty(), r.set_azimuth.empty()) << lines[i];
    rows.push_back(r);
  }
  return rows;
}

// Whether `gpsalm sky --csv` at `time` with `mask` counts `prn` as above
// the mask (a row with masked 0); its azimuth there into *azimuth.
bool above_at(const TempDir& dir, const std::string& time, int prn, int mask,
              double* azimuth = nullptr) {
  const CommandResult sky =
      gpsalm(dir, {"sky", "--csv", "--at", time, "--mask", std::to_string(mask)});
  EXPECT_EQ(sky.code, 0) << sky.describe();
  for (const std::string& line : lines_of(sky.out)) {
    int row_prn = 0;
    double az = 0.0;
    int masked = -1;
    if (std::sscanf(line.c_str(), "%d,%lf,%*f,%*f,%*f,%*f,%*f,%*d,%d", &row_prn, &az, &masked) ==
            3 &&
        row_prn == prn) {
      if (azimuth != nullptr) *azimuth = az;
      return masked == 0;
    }
  }
  return false;
}

TEST(PassesE2e, RowsInRiseOrderEachRiseAndSetToTheSecond) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult r = gpsalm(dir, {"passes", "--at", kInstant});
  ASSERT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_NE(r.err.find("translates to week 2450\n"), std::string::npos) << r.err;
  const std::vector<PassRow> rows = pass_rows(r.out);
  ASSERT_GT(rows.size(), 40u);
  const std::string end = e2e::time_after(kInstant, 86400);
  // In progress at the start first, by PRN; then by rise, a tie by PRN.
  size_t in_progress = 0;
  while (in_progress < rows.size() && rows[in_progress].rise.empty()) ++in_progress;
  ASSERT_GE(in_progress, 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const PassRow& p = rows[i];
    SCOPED_TRACE("row " + std::to_string(i + 1) + ", PRN " + std::to_string(p.prn));
    EXPECT_NE(p.prn, 10);  // unhealthy in the example almanac
    if (i >= in_progress) {
      EXPECT_FALSE(p.rise.empty());
    }
    if (i > 0 && i != in_progress) {
      const PassRow& q = rows[i - 1];
      EXPECT_TRUE(q.rise < p.rise || (q.rise == p.rise && q.prn < p.prn));
    }
    EXPECT_GE(p.max_at, kInstant);
    EXPECT_LT(p.max_at, end);
    if (!p.rise.empty()) {
      EXPECT_GT(p.rise, kInstant);
      EXPECT_LE(p.rise, p.max_at);
    }
    if (!p.set.empty()) {
      EXPECT_GT(p.set, p.max_at);
      EXPECT_LT(p.set, end);
    }
    EXPECT_GT(p.max_elevation, 10.0);
  }
  // Still in progress at the end: some pass has no set.
  EXPECT_TRUE(
      std::any_of(rows.begin(), rows.end(), [](const PassRow& p) { return p.set.empty(); }));

  // A rise is the first second above the mask, a set the first below, as
  // gpsalm sky sees them; the azimuths are sky's there.
  int checked = 0;
  for (const PassRow& p : rows) {
    if (p.rise.empty() || p.set.empty() || checked == 3) continue;
    SCOPED_TRACE("PRN " + std::to_string(p.prn) + " rising at " + p.rise);
    double azimuth = 0.0;
    EXPECT_TRUE(above_at(dir, p.rise, p.prn, 10, &azimuth));
    EXPECT_NEAR(azimuth, std::stod(p.rise_azimuth), 0.005001);  // CSV to 0.01, sky to 0.0001
    EXPECT_FALSE(above_at(dir, e2e::time_after(p.rise, -1), p.prn, 10));
    EXPECT_TRUE(above_at(dir, e2e::time_after(p.set, -1), p.prn, 10));
    EXPECT_FALSE(above_at(dir, p.set, p.prn, 10, &azimuth));
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

// A wall of 60 degrees from azimuth 90 to 270 hides part of the sky: every
// pass behind it lies within one of the open sky's, none is longer, some are
// gone or split; the hours, the mask and --include-unhealthy do as plan's.
TEST(PassesE2e, TheHorizonTheMaskTheHoursAndUnhealthySatellites) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_TRUE(dir.write_file("wall.txt", "90 60\n270 60\n89.9 0\n270.1 0\n"));
  const std::vector<PassRow> open_sky = pass_rows(gpsalm(dir, {"passes", "--at", kInstant}).out);
  const CommandResult walled_run =
      gpsalm(dir, {"passes", "--at", kInstant, "--horizon", "wall.txt"});
  ASSERT_EQ(walled_run.code, 0) << walled_run.describe();
  const std::vector<PassRow> walled = pass_rows(walled_run.out);
  ASSERT_FALSE(walled.empty());
  EXPECT_NE(walled.size(), open_sky.size());
  const std::string start = kInstant;
  const std::string end = e2e::time_after(kInstant, 86400);
  for (const PassRow& w : walled) {
    SCOPED_TRACE("PRN " + std::to_string(w.prn) + " at " + w.max_at);
    const std::string w_rise = w.rise.empty() ? start : w.rise;
    const std::string w_set = w.set.empty() ? end : w.set;
    const bool within = std::any_of(open_sky.begin(), open_sky.end(), [&](const PassRow& o) {
      return o.prn == w.prn && (o.rise.empty() ? start : o.rise) <= w_rise &&
             w_set <= (o.set.empty() ? end : o.set) && w.max_elevation <= o.max_elevation;
    });
    EXPECT_TRUE(within);
  }

  // --hours 6 keeps the passes that begin within six hours, each cut there.
  const std::vector<PassRow> six =
      pass_rows(gpsalm(dir, {"passes", "--at", kInstant, "--hours", "6"}).out);
  const std::string six_end = e2e::time_after(kInstant, 6 * 3600);
  ASSERT_FALSE(six.empty());
  for (const PassRow& p : six) {
    EXPECT_LT(p.max_at, six_end);
    if (!p.set.empty()) {
      EXPECT_LT(p.set, six_end);
    }
  }
  EXPECT_LT(six.size(), open_sky.size());
  // A higher mask: fewer satellites up, each pass's highest above it.
  const std::vector<PassRow> high =
      pass_rows(gpsalm(dir, {"passes", "--at", kInstant, "--mask", "60"}).out);
  EXPECT_LT(high.size(), open_sky.size());
  for (const PassRow& p : high) EXPECT_GT(p.max_elevation, 60.0) << p.prn;
  // The example's unhealthy PRN 10 only with --include-unhealthy.
  const std::vector<PassRow> all =
      pass_rows(gpsalm(dir, {"passes", "--at", kInstant, "--include-unhealthy"}).out);
  const auto prn_10 = [](const PassRow& p) { return p.prn == 10; };
  EXPECT_FALSE(std::any_of(open_sky.begin(), open_sky.end(), prn_10));
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), prn_10));
  EXPECT_EQ(all.size(),
            open_sky.size() + static_cast<size_t>(std::count_if(all.begin(), all.end(), prn_10)));
}

// The defaults (the PC clock now, 24 hours, 10 degrees), -C, and what it
// cannot do: one line and exit code 2 for an argument, 1 for an input.
TEST(PassesE2e, DefaultsAndRefusals) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult at =
      gpsalm(dir, {"passes", "--at", kInstant, "--hours", "24", "--mask", "10"});
  CommandOptions options;
  options.args = {"passes", "-C", dir.path()};
  options.fake_time = kInstant;
  TempDir elsewhere;
  const CommandResult now = e2e::run_command(elsewhere.path(), options);
  ASSERT_EQ(now.code, 0) << now.describe();
  // The clock runs on from the instant: the same passes, edges within the
  // second or two the command started in.
  const std::vector<PassRow> a = pass_rows(at.out);
  const std::vector<PassRow> b = pass_rows(now.out);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].prn, b[i].prn) << i;
  EXPECT_TRUE(elsewhere.list_files().empty());

  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;
    // clang-format off
  } cases[] = {
      {{"passes", "--hours", "0"}, 2,
       "gpsalm: --hours: '0' is not a whole number of hours from 1 to 168"},
      {{"passes", "--mask", "61"}, 2,
       "gpsalm: --mask: '61' is not a whole number of degrees from 0 to 60"},
      {{"passes", "--at", "2026-12-24"}, 2,
       "gpsalm: --at: '2026-12-24' is not a time written 'YYYY-MM-DD HH:MM:SS'"},
      {{"passes", "--csv"}, 2, "gpsalm: The following argument was not expected: --csv"},
      {{"passes", "--horizon", "none.txt", "--at", kInstant}, 1,
       "gpsalm: none.txt: < none.txt > File Not Found, Please see < _README_.TXT >"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandResult r = gpsalm(dir, c.args);
    EXPECT_TRUE(r.exited && r.code == c.code) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines_of(r.err).back(), c.line) << r.err;
  }
  const CommandResult help = gpsalm(dir, {"passes", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find(kHeader), std::string::npos) << help.out;
}

// The machine in Europe/Berlin, SITE.TXT at +1.00, across the change to
// summer time: the passes' times keep SITE.TXT's offset (a pass can rise in
// the hour the wall clock skips), and standard error says from when the PC
// clock is UTC+2.00, as plan's does.
TEST(PassesE2e, ADaylightSavingChangeKeepsSiteTxtsOffsetWithItsNote) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_berlin_march_set(dir));
  const CommandResult r = gpsalm(dir, {"passes", "--at", "2026-03-29 00:00:00"}, "Europe/Berlin");
  ASSERT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_NE(r.err.find("Note: PC clock UTC+2.00 from 2026-03-29 02:00:00; plan keeps SITE.TXT's "
                       "+1.00\n"),
            std::string::npos)
      << r.err;
  // The same passes as in a zone without the change: the machine's zone
  // changes nothing but the note.
  const CommandResult utc = gpsalm(dir, {"passes", "--at", "2026-03-29 00:00:00"}, "UTC");
  ASSERT_EQ(utc.code, 0) << utc.describe();
  EXPECT_EQ(r.out, utc.out);
  EXPECT_EQ(utc.err.find("Note: PC clock"), std::string::npos) << utc.err;
}

}  // namespace
