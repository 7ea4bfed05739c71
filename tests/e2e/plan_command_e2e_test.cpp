// `gpsalm plan` as a script runs it: the rows key 3 appends to PLAN.CSV for
// the same clock and mask, byte for byte, on standard output; --hours, -C,
// the clock now; one line and an exit code for what it cannot do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::first_lines;
using e2e::lines_of;
using e2e::Millis;
using e2e::TempDir;

constexpr const char* kMenuLast = "  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV";
constexpr const char* kPlanPrompt = "Elevation mask in degrees [10] > ";
constexpr const char* kPlanClosing = "Press any key to continue...";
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
    p.send("3");
    ASSERT_TRUE(p.wait_for_output(kPlanPrompt, e2e::default_timeout(), from)) << p.dump();
    ASSERT_TRUE(p.wait_for_idle(Millis{100}));
    p.send(std::string(answer) + "\r");
    ASSERT_TRUE(p.wait_for_output(kPlanClosing, e2e::default_timeout(), from)) << p.dump();
    if (*answer == '\0') *mask10 = dir.read_file("PLAN.CSV").value_or("");
    from = p.mark();
    p.send("x");
    ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  }
  *both = dir.read_file("PLAN.CSV").value_or("");
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(PlanCommandE2e, PrintsTheRowsKey3AppendsByteForByte) {
  std::string mask10;
  std::string both;
  ASSERT_NO_FATAL_FAILURE(key3_files(&mask10, &both));
  ASSERT_EQ(lines_of(mask10).size(), 145u);
  ASSERT_EQ(both.substr(0, mask10.size()), mask10);
  const std::string mask15 = both.substr(mask10.size());

  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult day = gpsalm(dir, {"plan", "--at", kInstant});
  expect_done(day);
  EXPECT_EQ(day.out, mask10);
  const CommandResult masked = gpsalm(dir, {"plan", "--mask", "15", "--at", kInstant});
  expect_done(masked);
  EXPECT_EQ(masked.out, mask15);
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

TEST(PlanCommandE2e, WhatItCannotDoIsOneLineAndAnExitCode) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;
    bool almanac;  // ALMANAC.TXT in the folder
  } cases[] = {
      {{"plan", "--mask", "61"}, 2, "gpsalm: --mask: '61' is not a whole number of degrees from 0 to 60", true},
      {{"plan", "--hours", "169"}, 2, "gpsalm: --hours: '169' is not a whole number of hours from 1 to 168", true},
      {{"plan", "--at", "noon"}, 2, "gpsalm: --at: 'noon' is not a time written 'YYYY-MM-DD HH:MM:SS'", true},
      {{"plan", "--csv"}, 2, "gpsalm: The following argument was not expected: --csv", true},
      {{"plan", "--at", kInstant}, 1,
       "gpsalm: ALMANAC.TXT: < ALMANAC.TXT > File Not Found, Please see < _README_.TXT >", false},
  };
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
