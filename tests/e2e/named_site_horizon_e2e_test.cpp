// The site file and the horizon file by the names they were given: the
// clock's note names the site file as given (keys 1 and 2's, the menu's and
// the commands'), and the interactive program takes --horizon FILE, naming
// that file in its findings and refusing it when it is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::kFatalPrompt;
using e2e::kMenuLine;
using e2e::TempDir;

constexpr const char* kExampleDay = "2026-12-24 12:00:00";

// The example set with its site file renamed, in `dir`.
void write_renamed_site(const TempDir& dir) {
  ASSERT_TRUE(e2e::write_example_set(dir));
  const std::string site = dir.read_file("SITE.TXT").value_or("");
  ASSERT_FALSE(site.empty());
  ASSERT_TRUE(dir.write_file("roof site.txt", site));
  ASSERT_EQ(std::remove(dir.file_path("SITE.TXT").c_str()), 0);
}

TEST(NamedSiteAndHorizonE2e, TheClockNoteNamesTheSiteFileAsGiven) {
  TempDir dir;
  write_renamed_site(dir);
  // The example site says the PC clock runs on UTC; in Berlin's winter it is UTC+1.
  CommandOptions options;
  options.args = {"sky", "--site", "roof site.txt"};
  options.fake_time = kExampleDay;
  options.tz = "Europe/Berlin";
  const CommandResult r = e2e::run_command(dir.path(), options);
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_NE(r.err.find("Note: the PC clock is now UTC+1.00, roof site.txt says +0.00\n"),
            std::string::npos)
      << r.err;

  // The menu's note, below its lines.
  e2e::RunOptions run;
  run.args = {"--site", "roof site.txt"};
  run.fake_time = kExampleDay;
  run.tz = "Europe/Berlin";
  e2e::PtyProcess p(dir, run);
  ASSERT_TRUE(p.wait_for_text("roof site.txt says +0.00")) << p.dump();
  EXPECT_EQ(p.screen_text().find("SITE.TXT says"), std::string::npos) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(NamedSiteAndHorizonE2e, TheMenuTakesAHorizonFileByItsName) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  // A good line and a bad one: the finding names the file as given.
  ASSERT_TRUE(dir.write_file("roof horizon.txt", "90 30\n270 abc\n"));
  // The folder's own HORIZON.TXT is not read when another file is named.
  ASSERT_TRUE(dir.write_file("HORIZON.TXT", "0 95\n"));
  e2e::RunOptions run;
  run.args = {"--horizon", "roof horizon.txt"};
  run.fake_time = kExampleDay;
  e2e::PtyProcess p(dir, run);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const std::string finding = "roof horizon.txt line 2 \"270 abc\": not two numbers, ignored";
  EXPECT_NE(p.screen_text().find(finding), std::string::npos) << p.dump();
  EXPECT_EQ(p.colour_of_text(finding), e2e::kRed);
  EXPECT_EQ(p.screen_text().find("HORIZON.TXT line 1"), std::string::npos) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));

  // A horizon file named but not there stops the program, naming it.
  e2e::RunOptions missing = run;
  missing.args = {"--horizon", "no such horizon.txt"};
  e2e::PtyProcess q(dir, missing);
  ASSERT_TRUE(q.wait_for_text(kFatalPrompt)) << q.dump();
  EXPECT_NE(q.screen_text().find("< no such horizon.txt > File Not Found"), std::string::npos)
      << q.dump();
  q.send("q");
  const e2e::ExitStatus status = q.wait_for_exit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
  EXPECT_TRUE(q.terminal_modes_restored()) << q.terminal_modes_difference();
}

TEST(NamedSiteAndHorizonE2e, AHorizonFileBeforeTheCommandsNameServesPlan) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_TRUE(dir.write_file("wall.txt", "90 60\n270 60\n"));
  CommandOptions before;
  before.args = {"--horizon", "wall.txt", "plan", "--at", kExampleDay, "--hours", "1"};
  before.fake_time = kExampleDay;
  CommandOptions after = before;
  after.args = {"plan", "--horizon", "wall.txt", "--at", kExampleDay, "--hours", "1"};
  CommandOptions without = before;
  without.args = {"plan", "--at", kExampleDay, "--hours", "1"};
  const CommandResult b = e2e::run_command(dir.path(), before);
  const CommandResult a = e2e::run_command(dir.path(), after);
  const CommandResult w = e2e::run_command(dir.path(), without);
  ASSERT_TRUE(b.exited && b.code == 0) << b.describe();
  ASSERT_TRUE(a.exited && a.code == 0) << a.describe();
  EXPECT_EQ(b.out, a.out);
  EXPECT_NE(b.out, w.out) << "a wall of 60 degrees leaves fewer satellites";
}

}  // namespace
