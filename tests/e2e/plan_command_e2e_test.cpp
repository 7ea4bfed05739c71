// `gpsalm plan` as a script runs it: the rows key 3 appends to PLAN.CSV for
// the same clock and mask, byte for byte, on standard output; --hours, -C,
// the clock now; one line and an exit code for what it cannot do.
#include <gtest/gtest.h>

#include <algorithm>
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
using e2e::first_lines;
using e2e::kMenuLast;
using e2e::kPlanClosing;
using e2e::lines_of;
using e2e::Millis;
using e2e::TempDir;

constexpr const char* kHeader = "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs";
const std::string kInstant = "2026-12-24 12:00:00";

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args) {
  CommandOptions options;
  options.args = std::move(args);
  return e2e::run_command(dir.path(), options);
}

// A run that did what it should: exit code 0, the readers' notes alone on
// standard error, no escape code, bell or carriage return anywhere.
void expect_done(const CommandResult& r) {
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  for (const std::string* text : {&r.out, &r.err}) {
    EXPECT_EQ(text->find_first_of("\x1b\a\r"), std::string::npos) << r.describe();
  }
  EXPECT_NE(r.err.find("translates to week 2450\n"), std::string::npos) << r.err;
}

// Key 3 in a pseudo-terminal with the PC clock standing still at kInstant,
// once with Enter (10 degrees) and once with 15: what PLAN.CSV holds after
// each.
void key3_files(std::string* mask10, std::string* both) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options;
  options.env = {{"LD_PRELOAD", GPSALM_FAKETIME_LIBRARY},
                 {"FAKETIME", kInstant},
                 {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_output(kMenuLast)) << p.dump();
  for (const char* answer : {"", "15"}) {
    size_t from = p.mark();
    ASSERT_TRUE(e2e::key3_at_mask_prompt(p)) << p.dump();
    ASSERT_TRUE(e2e::key3_mask_and_window(p, answer)) << p.dump();
    ASSERT_TRUE(p.wait_for_output(kPlanClosing, e2e::default_timeout(), from)) << p.dump();
    if (*answer == '\0') *mask10 = dir.read_file("PLAN.CSV").value_or("");
    ASSERT_TRUE(e2e::press(p, "\x1b", kMenuLast)) << p.dump();
  }
  *both = dir.read_file("PLAN.CSV").value_or("");
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

// Standard error's lines, each with its line feed, that start with `prefix`.
std::string err_lines(const CommandResult& r, const std::string& prefix) {
  std::string found;
  for (const std::string& line : lines_of(r.err)) {
    if (line.rfind(prefix, 0) == 0) found += line + "\n";
  }
  return found;
}

constexpr const char* kTitleStart = "Visibility and DOP plan for ";

// Standard output gets the header and rows key 3 appends after its title
// line; the title line goes to standard error, byte for byte key 3's.
TEST(PlanCommandE2e, PrintsTheRowsKey3AppendsByteForByte) {
  std::string mask10;
  std::string both;
  ASSERT_NO_FATAL_FAILURE(key3_files(&mask10, &both));
  ASSERT_EQ(lines_of(mask10).size(), 146u);
  ASSERT_EQ(both.substr(0, mask10.size()), mask10);
  const std::string mask15 = both.substr(mask10.size());
  const std::string title10 = first_lines(mask10, 1);
  const std::string title15 = first_lines(mask15, 1);
  EXPECT_EQ(title10,
            "Visibility and DOP plan for Geodetic Observatory Wettzell LON 12.878900 LAT "
            "49.144200, mask 10 deg, almanac week 2450 toa 405504\n");
  EXPECT_EQ(title15,
            "Visibility and DOP plan for Geodetic Observatory Wettzell LON 12.878900 LAT "
            "49.144200, mask 15 deg, almanac week 2450 toa 405504\n");
  mask10 = mask10.substr(title10.size());
  const std::string rows15 = mask15.substr(title15.size());

  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult day = gpsalm(dir, {"plan", "--at", kInstant});
  expect_done(day);
  EXPECT_EQ(day.out, mask10);
  EXPECT_EQ(err_lines(day, kTitleStart), title10) << day.err;
  const CommandResult masked = gpsalm(dir, {"plan", "--mask", "15", "--at", kInstant});
  expect_done(masked);
  EXPECT_EQ(masked.out, rows15);
  EXPECT_EQ(err_lines(masked, kTitleStart), title15) << masked.err;
  // Two hours: the header and the first twelve steps.
  const CommandResult short_plan = gpsalm(dir, {"plan", "--at", kInstant, "--hours", "2"});
  expect_done(short_plan);
  EXPECT_EQ(short_plan.out, first_lines(mask10, 13));
  // -C from elsewhere; nothing written to any file.
  CommandOptions options;
  options.args = {"plan", "-C", dir.path(), "--at", kInstant};
  const CommandResult elsewhere = e2e::run_command("/", options);
  expect_done(elsewhere);
  EXPECT_EQ(elsewhere.out, mask10);
  EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt"}));
}

// Without --at the plan starts from the PC clock now; --hours 168 plans a
// week, 1008 steps, the last 167 hours 50 minutes after the first.
// The example's PRN 10 is unhealthy: no step holds it, unless
// --include-unhealthy has it used, and then exactly the steps where it is
// above the mask (those of the same almanac with PRN 10 healthy). The title
// on standard error says so.
TEST(PlanCommandE2e, UnhealthySatellitesAreUsedOnlyWhenIncluded) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult plain = gpsalm(dir, {"plan", "--at", kInstant});
  const CommandResult included = gpsalm(dir, {"plan", "--at", kInstant, "--include-unhealthy"});
  expect_done(plain);
  expect_done(included);
  TempDir healthy_dir;
  ASSERT_TRUE(e2e::write_example_set(healthy_dir));
  std::string almanac = healthy_dir.read_file("ALMANAC.TXT").value_or("");
  const size_t health = almanac.find("Health:                     063");
  ASSERT_NE(health, std::string::npos);
  almanac.replace(health, 31, "Health:                     000");
  ASSERT_TRUE(healthy_dir.write_file("ALMANAC.TXT", almanac));
  const CommandResult healthy = gpsalm(healthy_dir, {"plan", "--at", kInstant});
  expect_done(healthy);
  EXPECT_EQ(included.out, healthy.out);
  EXPECT_NE(plain.out, healthy.out);
  int steps_with_10 = 0;
  for (const std::string& row : lines_of(plain.out)) {
    const std::string prns = " " + row.substr(row.rfind(',') + 1) + " ";
    EXPECT_EQ(prns.find(" 10 "), std::string::npos) << row;
  }
  for (const std::string& row : lines_of(included.out)) {
    const std::string prns = " " + row.substr(row.rfind(',') + 1) + " ";
    if (prns.find(" 10 ") != std::string::npos) ++steps_with_10;
  }
  EXPECT_GT(steps_with_10, 0);
  EXPECT_EQ(err_lines(included, kTitleStart),
            "Visibility and DOP plan for Geodetic Observatory Wettzell LON 12.878900 LAT "
            "49.144200, mask 10 deg, almanac week 2450 toa 405504, unhealthy SV's used\n");
}

// The summary's best windows on standard error: 2 hours by default, --window
// hours when given, capped for a short plan; the same lines key 3's summary
// shows.
TEST(PlanCommandE2e, TheBestWindowsGoToStandardError) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const struct {
    std::vector<std::string> args;
    std::string head;
  } cases[] = {
      {{"plan", "--at", kInstant}, "Best 2 h for "},
      {{"plan", "--at", kInstant, "--window", "5"}, "Best 5 h for "},
      {{"plan", "--at", kInstant, "--hours", "2"}, "Best 1 h for "},
      {{"plan", "--at", kInstant, "--hours", "168", "--window", "167"}, "Best 167 h for "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    const CommandResult r = gpsalm(dir, c.args);
    expect_done(r);
    const std::string pdop = err_lines(r, c.head + "PDOP: ");
    const std::string satellites = err_lines(r, c.head + "SV's: ");
    EXPECT_EQ(std::count(pdop.begin(), pdop.end(), '\n'), 1) << r.err;
    EXPECT_EQ(std::count(satellites.begin(), satellites.end(), '\n'), 1) << r.err;
    EXPECT_EQ(err_lines(r, "Best "), pdop + satellites) << r.err;
  }
  // The day's windows, as key 3 finds them at that instant.
  const CommandResult day = gpsalm(dir, {"plan", "--at", kInstant});
  EXPECT_EQ(err_lines(day, "Best "),
            "Best 2 h for PDOP: 2026-12-25 06:50 to 08:50, highest PDOP 2.06\n"
            "Best 2 h for SV's: 2026-12-24 13:00 to 15:00, at least 9 SV's\n");
}

TEST(PlanCommandE2e, WithoutAtThePlanStartsFromThePcClockNow) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  CommandOptions options;
  options.args = {"plan", "--hours", "168"};
  options.fake_time = kInstant;
  const CommandResult r = e2e::run_command(dir.path(), options);
  expect_done(r);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u + 1008u);
  EXPECT_EQ(lines[0], kHeader);
  // The clock runs on from the instant; the command reads it within its first second.
  EXPECT_EQ(lines[1].substr(0, 20), "2026-12-24 12:00:00,") << lines[1];
  EXPECT_EQ(lines.back().substr(0, 20), "2026-12-31 11:50:00,") << lines.back();
}

// The plan's summary and notes on standard error, after its title line, as
// key 3's summary page shows them (each on one line): the figures, the
// almanac's unhealthy satellites, key 1's age line with its update note for
// an almanac over seven days old at the plan's start (as `gpsalm sky`
// prints it for that instant), and a change of the machine's offset inside
// the plan; standard output keeps the CSV alone.
TEST(PlanCommandE2e, ItsNotesGoToStandardError) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const std::string stale = "2027-01-05 12:00:00";
  const CommandResult sky = gpsalm(dir, {"sky", "--at", stale});
  ASSERT_TRUE(sky.exited && sky.code == 0) << sky.describe();
  const std::string age_line = lines_of(sky.out).at(4);
  ASSERT_NE(age_line.find("--> Almanac needs UPDATING <--"), std::string::npos) << sky.out;
  const CommandResult old_plan = gpsalm(dir, {"plan", "--at", stale, "--hours", "1"});
  expect_done(old_plan);
  const std::vector<std::string> err = lines_of(old_plan.err);
  ASSERT_GE(err.size(), 6u) << old_plan.err;
  const std::vector<std::string> tail(err.end() - 6, err.end());
  EXPECT_EQ(tail[0].rfind(kTitleStart, 0), 0u) << old_plan.err;
  EXPECT_EQ(tail[1], "Fewest SV's above the mask: 8 at 2027-01-05 12:00:00") << old_plan.err;
  EXPECT_EQ(tail[2], "Highest PDOP: 2.50 at 2027-01-05 12:30:00") << old_plan.err;
  EXPECT_EQ(tail[3], "PDOP above 6 or fewer than 4 SV's: none") << old_plan.err;
  EXPECT_EQ(tail[4], "Unhealthy in the almanac, not used: PRN 10") << old_plan.err;
  EXPECT_EQ(tail[5], age_line) << old_plan.err;
  EXPECT_EQ(lines_of(old_plan.out).size(), 1u + 6u);
  EXPECT_EQ(lines_of(old_plan.out)[0], kHeader);
  // A week earlier the almanac is fresh: no note.
  const CommandResult fresh = gpsalm(dir, {"plan", "--at", kInstant, "--hours", "1"});
  expect_done(fresh);
  EXPECT_EQ(err_lines(fresh, "Almanac Epoch"), "") << fresh.err;

  // The machine in Europe/Berlin, SITE.TXT at +1.00: from midnight of the
  // change to summer time, the plan keeps +1.00 and says from when the PC
  // clock is UTC+2.00.
  TempDir berlin;
  ASSERT_TRUE(e2e::write_berlin_march_set(berlin));
  CommandOptions options;
  options.args = {"plan", "--at", "2026-03-29 00:00:00"};
  options.tz = "Europe/Berlin";
  const CommandResult change = e2e::run_command(berlin.path(), options);
  EXPECT_TRUE(change.exited && change.code == 0) << change.describe();
  EXPECT_EQ(lines_of(change.err).back(),
            "Note: PC clock UTC+2.00 from 2026-03-29 02:00:00; plan keeps SITE.TXT's +1.00")
      << change.err;
  EXPECT_EQ(err_lines(change, "Almanac Epoch"), "") << change.err;
  EXPECT_EQ(err_lines(change, "Note: the PC clock"), "") << change.err;  // +1.00 at the start
  const std::vector<std::string> rows = lines_of(change.out);
  ASSERT_EQ(rows.size(), 145u);
  EXPECT_EQ(rows[1 + 12].substr(0, 20), "2026-03-29 02:00:00,");
  EXPECT_EQ(rows.back().substr(0, 20), "2026-03-29 23:50:00,");
  // A plan that ends before the change says nothing of it.
  options.args = {"plan", "--at", "2026-03-29 00:00:00", "--hours", "2"};
  const CommandResult before = e2e::run_command(berlin.path(), options);
  EXPECT_TRUE(before.exited && before.code == 0) << before.describe();
  EXPECT_EQ(err_lines(before, "Note:"), "") << before.err;
}

// With --at, key 1's note on the PC clock's offset is that of the machine's
// zone when its clock shows the --at time, for plan and sky alike.
TEST(PlanCommandE2e, TheClockNoteWithAtIsForThatTime) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_berlin_march_set(dir));
  const struct {
    const char* at;
    const char* note;  // empty: none
  } cases[] = {
      {"2026-07-01 12:00:00", "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00\n"},
      {"2026-01-15 12:00:00", ""},
      {"2026-03-29 01:59:59", ""},
      {"2026-03-29 03:00:00", "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00\n"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"plan", "sky"}) {
      SCOPED_TRACE(std::string(command) + " --at " + c.at);
      CommandOptions options;
      options.args = {command, "--at", c.at};
      if (std::string(command) == "plan") options.args.insert(options.args.end(), {"--hours", "1"});
      options.tz = "Europe/Berlin";
      const CommandResult r = e2e::run_command(dir.path(), options);
      EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
      EXPECT_EQ(err_lines(r, "Note: the PC clock"), c.note) << r.err;
      EXPECT_EQ(r.out.find("Note:"), std::string::npos);
    }
  }
}

TEST(PlanCommandE2e, WhatItCannotDoIsOneLineAndAnExitCode) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;
    bool almanac;  // ALMANAC.TXT in the folder
    // clang-format off
  } cases[] = {
      {{"plan", "--mask", "61"}, 2, "gpsalm: --mask: '61' is not a whole number of degrees from 0 to 60", true},
      {{"plan", "--hours", "169"}, 2, "gpsalm: --hours: '169' is not a whole number of hours from 1 to 168", true},
      {{"plan", "--at", "noon"}, 2, "gpsalm: --at: 'noon' is not a time written 'YYYY-MM-DD HH:MM:SS'", true},
      {{"plan", "--csv"}, 2, "gpsalm: The following argument was not expected: --csv", true},
      {{"plan", "--window", "24"}, 2,
       "gpsalm: --window: 24 is not a whole number of hours from 1 to 23 (the plan's hours less "
       "one)",
       true},
      {{"plan", "--hours", "6", "--window", "6"}, 2,
       "gpsalm: --window: 6 is not a whole number of hours from 1 to 5 (the plan's hours less "
       "one)",
       true},
      {{"plan", "--hours", "1", "--window", "1"}, 2,
       "gpsalm: --window: a plan of 1 hour has no window", true},
      {{"plan", "--window", "0"}, 2,
       "gpsalm: --window: '0' is not a whole number of hours from 1 to 167", true},
      {{"plan", "--window", "2", "--window", "3"}, 2, "gpsalm: --window: given more than once",
       true},
      {{"plan", "--horizon"}, 2, "gpsalm: --horizon: 1 required FILE missing", true},
      {{"plan", "--at", kInstant}, 1,
       "gpsalm: ALMANAC.TXT: < ALMANAC.TXT > File Not Found, Please see < _README_.TXT >", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
    if (c.almanac) {
      ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/ALMANAC.TXT"));
    }
    const CommandResult r = gpsalm(dir, c.args);
    EXPECT_TRUE(r.exited && r.code == c.code) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines_of(r.err).back(), c.line) << r.err;
  }
  // Rows that cannot be written: exit code 1, said on standard error.
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  CommandOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" \"$@\" >/dev/full", GPSALM_BINARY, "plan", "--at", kInstant};
  const CommandResult full = e2e::run_command(dir.path(), options);
  EXPECT_TRUE(full.exited && full.code == 1) << full.describe();
  ASSERT_FALSE(full.err.empty());
  EXPECT_EQ(lines_of(full.err).back(), "gpsalm: standard output: No space left on device");
}

}  // namespace
