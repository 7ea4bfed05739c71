// Key 3 in a pseudo-terminal beyond the plan itself: the ways back from its
// prompts (ESC, the end of input, the terminal hanging up, with SIGHUP taken
// or ignored) that write nothing; PLAN.CSV held by another run; the notes
// on the summary's page for a stale almanac and a daylight-saving change of
// the machine's zone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/plan_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::kMenuLast;
using e2e::kPlanClosing;
using e2e::kPrnPrompt;
using e2e::lines_of;
using e2e::Millis;
using e2e::PtyProcess;
using e2e::TempDir;

constexpr const char* kPlanHeader = "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs";
constexpr const char* kInUse = "PLAN.CSV: in use by another run, waiting";
constexpr const char* kTitleStart = "Visibility and DOP plan for ";

// The PC clock standing still at `instant`, in the zone `tz`.
e2e::RunOptions frozen_at(const std::string& instant, const std::string& tz = "UTC") {
  e2e::RunOptions options;
  options.tz = tz;
  options.env = {{"LD_PRELOAD", GPSALM_FAKETIME_LIBRARY},
                 {"FAKETIME", instant},
                 {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  return options;
}

::testing::AssertionResult back_at_menu(PtyProcess& p, size_t from) {
  ::testing::AssertionResult shown = p.wait_for_output(kMenuLast, e2e::default_timeout(), from);
  if (!shown) return shown;
  return p.wait_for_idle(Millis{100});
}

// Key 3 from the menu, Enter at its start and hours prompts, waiting at
// its mask prompt.
::testing::AssertionResult at_plan_prompt(PtyProcess& p) { return e2e::key3_at_mask_prompt(p); }

// At the mask prompt: `mask` and Enter, Enter at the window prompt, then
// waiting for `needle`.
::testing::AssertionResult plan_with_mask(PtyProcess& p, const std::string& mask,
                                          const char* needle) {
  const size_t from = p.mark();
  ::testing::AssertionResult answered = e2e::key3_mask_and_window(p, mask);
  if (!answered) return answered;
  return p.wait_for_output(needle, e2e::default_timeout(), from);
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// ---------------------------------------------------------------- the ways back

// ESC at the prompt returns to the menu, also with a mask typed or after a
// refused answer; so does the terminal's end-of-file character. Nothing is
// written, and a plan asked for afterwards is the file's only block. Key 9's
// PRN prompt takes ESC as its way back too.
TEST(PlanKey3E2e, EscAtThePromptReturnsToTheMenuWithoutWriting) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  PtyProcess p(dir, frozen_at("2026-12-24 12:00:00"));
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  const struct {
    const char* name;
    std::vector<std::string> keys;  // typed at the prompt, one send each
  } cases[] = {
      {"ESC", {"\x1b"}},
      {"a mask typed, then ESC", {"15", "\x1b"}},
      {"a refused answer, then ESC", {"abc\r", "\x1b"}},
      {"the end-of-file character", {"\x04"}},
      {"a mask typed, then the end-of-file character", {"20", "\x04"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
    const size_t from = p.mark();
    for (const std::string& keys : c.keys) p.send(keys);
    ASSERT_TRUE(back_at_menu(p, from)) << p.dump();
    EXPECT_EQ(p.count_in_output("Visibility and DOP plan, SV's", from), 0u) << p.dump();
    EXPECT_FALSE(dir.exists("PLAN.CSV"));
  }
  // ESC at each of the other prompts, after the answers before it.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, std::string>> answers;  // prompt, answer
    const char* last;                                          // the prompt ESC is typed at
  } others[] = {
      {"ESC at the start", {}, e2e::kStartPrompt},
      {"ESC at the hours", {{e2e::kStartPrompt, "2026-12-25 08:00"}}, e2e::kHoursPrompt},
      {"ESC at the window",
       {{e2e::kStartPrompt, ""}, {e2e::kHoursPrompt, "6"}, {e2e::kMaskPrompt, "15"}},
       e2e::kWindowPrompt},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.name);
    size_t from = p.mark();
    p.send("3");
    for (const auto& [prompt, answer] : c.answers) {
      ASSERT_TRUE(e2e::answer_prompt(p, prompt, answer, &from)) << p.dump();
    }
    ASSERT_TRUE(p.wait_for_output(c.last, e2e::default_timeout(), from)) << p.dump();
    ASSERT_TRUE(p.wait_for_idle(Millis{100}));
    ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
    EXPECT_FALSE(dir.exists("PLAN.CSV"));
  }

  ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
  ASSERT_TRUE(plan_with_mask(p, "", kPlanClosing)) << p.dump();
  const std::string plan = dir.read_file("PLAN.CSV").value_or("");
  EXPECT_EQ(lines_of(plan).size(), 1u + 1u + 144u);
  EXPECT_EQ(lines_starting(plan, kTitleStart).size(), 1u) << plan.substr(0, 300);
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();

  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const size_t from = p.mark();
  p.send("5");
  p.send("\x1b");
  ASSERT_TRUE(back_at_menu(p, from)) << p.dump();
  EXPECT_FALSE(dir.exists("DIFF_XYZ.CSV"));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Input that ends at the prompt, from a pipe: key 3 returns to the menu and
// the menu ends the program (exit code 0), with nothing written.
TEST(PlanKey3E2e, APipeThatEndsAtThePromptWritesNothing) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  // "3" comes once the menu waits for a key, then the pipe ends.
  e2e::HeldFifo keys(dir.file_path("keys.fifo"), "3", {0});
  e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" < keys.fifo", GPSALM_BINARY};
  PtyProcess p(dir, options);
  // The menu's last line is drawn after it drops the keys waiting.
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  ASSERT_TRUE(p.wait_until([&] { return keys.holding(); }, "the pipe opened")) << p.dump();
  keys.release();
  const e2e::ExitStatus s = p.wait_for_exit();
  ASSERT_TRUE(s.finished) << p.dump();
  EXPECT_TRUE(s.exited && s.code == 0) << s.describe() << p.dump();
  EXPECT_NE(p.transcript().find(e2e::kStartPrompt), std::string::npos) << p.dump();
  EXPECT_EQ(dir.list_files(),
            (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "keys.fifo", "sp3.txt"}));
}

// The terminal hangs up at the prompt, the program's SIGHUP taken or
// ignored (nohup): nothing is written, neither a whole plan nor a header
// alone. Taken, SIGHUP ends the program (or the end of input does first:
// back at the menu, which ends it); ignored, the end of input returns to the
// menu, which ends the program with exit code 0.
TEST(PlanKey3E2e, AHangUpAtThePromptWritesNothing) {
  const struct {
    const char* name;
    const char* trap;  // the program's SIGHUP: a handler in the shell leaves it taken
    std::vector<std::string> statuses;
  } cases[] = {
      {"SIGHUP taken", "trap 'true' HUP", {"exit 129\n", "exit 0\n"}},
      {"SIGHUP ignored", "trap '' HUP", {"exit 0\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::RunOptions options = frozen_at("2026-12-24 12:00:00");
    options.program = "/bin/sh";
    // A shell that outlives the terminal's session (the harness ends the
    // session leader's own child with it) runs the program on the terminal
    // and says how it ended.
    options.args = {"-c",
                    std::string("exec 3<&0; (") + c.trap +
                        "; \"$0\" <&3 3<&-; echo \"exit $?\" > status.txt) & wait",
                    GPSALM_BINARY};
    PtyProcess p(dir, options);
    ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
    ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
    p.hang_up();
    std::string said;
    ASSERT_TRUE(p.wait_until(
        [&] {
          said = dir.read_file("status.txt").value_or("");
          return said.find('\n') != std::string::npos;
        },
        "the shell said how the program ended"));
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), said), c.statuses.end()) << said;
    EXPECT_EQ(dir.list_files(),
              (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt", "status.txt"}));
  }
}

// ---------------------------------------------------------------- PLAN.CSV in use

// Another run holds PLAN.CSV (its lock taken here): each key 3 says once
// that the file is in use and waits, writing nothing. When the other run is
// done, each appends its block whole after the other run's lines: its title
// line, then exactly what `gpsalm plan` prints for its mask. A signal while
// waiting ends the program by that signal, the file untouched.
TEST(PlanKey3E2e, APlanCsvInUseByAnotherRunIsWaitedFor) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  ASSERT_TRUE(dir.write_file("PLAN.CSV", "other run\n"));
  int other = open(dir.file_path("PLAN.CSV").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  const std::string masks[] = {"10", "15"};
  std::vector<std::unique_ptr<PtyProcess>> runs;
  for (const std::string& mask : masks) {
    runs.push_back(std::make_unique<PtyProcess>(dir, frozen_at("2026-12-24 12:00:00")));
    PtyProcess& p = *runs.back();
    ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
    ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
    ASSERT_TRUE(plan_with_mask(p, mask, kInUse)) << p.dump();
  }
  EXPECT_EQ(dir.read_file("PLAN.CSV").value_or(""), "other run\n");
  ASSERT_EQ(flock(other, LOCK_UN), 0);
  for (auto& p : runs) {
    ASSERT_TRUE(p->wait_for_text(kPlanClosing)) << p->dump();
    EXPECT_EQ(p->count_in_output(kInUse), 1u);
  }
  const std::string file = dir.read_file("PLAN.CSV").value_or("");
  ASSERT_EQ(file.rfind("other run\n", 0), 0u) << file.substr(0, 200);
  std::vector<std::string> blocks;
  for (size_t at = file.find(kTitleStart); at != std::string::npos;) {
    const size_t next = file.find(kTitleStart, at + 1);
    blocks.push_back(file.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(blocks.size(), 2u) << file.substr(0, 400);
  std::sort(blocks.begin(), blocks.end());  // "mask 10" before "mask 15"
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("mask " + masks[i]);
    e2e::CommandOptions options;
    options.args = {"plan", "--at", "2026-12-24 12:00:00", "--mask", masks[i]};
    const e2e::CommandResult plan = e2e::run_command(dir.path(), options);
    ASSERT_TRUE(plan.exited && plan.code == 0) << plan.describe();
    const std::string title = e2e::first_lines(blocks[i], 1);
    EXPECT_NE(title.find(", mask " + masks[i] + " deg,"), std::string::npos) << title;
    EXPECT_EQ(blocks[i].substr(title.size()), plan.out);
  }
  for (auto& p : runs) {
    ASSERT_TRUE(e2e::press_and_settle(*p, "\x1b", kMenuLast)) << p->dump();
    EXPECT_TRUE(e2e::quit_at_menu(*p));
  }

  ASSERT_EQ(flock(other, LOCK_EX), 0);
  PtyProcess p(dir, frozen_at("2026-12-24 12:00:00"));
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
  ASSERT_TRUE(plan_with_mask(p, "", kInUse)) << p.dump();
  p.send_signal(SIGTERM);
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.ended_by_signal(SIGTERM)) << s.describe() << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  close(other);
  EXPECT_EQ(dir.read_file("PLAN.CSV").value_or(""), file);
}

// ---------------------------------------------------------------- notes on the summary's page

// An almanac over seven days old at the plan's start: key 1's age line, with
// its update note, on the summary's page (the plan's second), as key 1
// shows it then.
TEST(PlanKey3E2e, TheSummaryNotesAStaleAlmanacAsKey1Does) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  PtyProcess p(dir, frozen_at("2027-01-05 12:00:00"));
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "1", "--> Almanac needs UPDATING <--")) << p.dump();
  const std::optional<e2e::ScreenPos> age = p.screen().find("Almanac Epoch");
  ASSERT_TRUE(age.has_value()) << p.dump();
  const std::string key1_line = p.screen_line(age->row);
  ASSERT_TRUE(e2e::press_and_settle(p, "x", kMenuLast)) << p.dump();
  ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
  ASSERT_TRUE(plan_with_mask(p, "", kPlanClosing)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "x", "Page 2 of ")) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const std::optional<e2e::ScreenPos> periods = p.screen().find("PDOP above 6 or fewer");
  ASSERT_TRUE(periods.has_value()) << p.dump();
  EXPECT_EQ(p.screen_line(periods->row), "PDOP above 6 or fewer than 4 SV's: none") << p.dump();
  // Below the best windows: the example's unhealthy PRN 10, then key 1's age line.
  const std::optional<e2e::ScreenPos> note = p.screen().find("Almanac Epoch");
  ASSERT_TRUE(note.has_value()) << p.dump();
  EXPECT_GT(note->row, periods->row);
  EXPECT_EQ(p.screen_line(note->row), key1_line) << p.dump();
  EXPECT_EQ(p.screen_line(note->row - 1), "Unhealthy in the almanac, not used: PRN 10") << p.dump();
  EXPECT_EQ(p.screen_line(note->row + 1), "") << p.dump();
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// The PC clock in Europe/Berlin, SITE.TXT at +1.00, from midnight of the
// change to summer time: the plan keeps +1.00 for all its steps (02:00 to
// 02:50, which the wall clock skips, among them), and a line on the
// summary's page says from when the PC clock is UTC+2.00.
TEST(PlanKey3E2e, TheSummaryNotesADaylightSavingChangeOfThePcClock) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_berlin_march_set(dir));
  PtyProcess p(dir, frozen_at("2026-03-29 00:00:00", "Europe/Berlin"));
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  EXPECT_EQ(p.screen_text().find("Note:"), std::string::npos) << p.dump();  // +1.00 both
  ASSERT_TRUE(at_plan_prompt(p)) << p.dump();
  ASSERT_TRUE(plan_with_mask(p, "", kPlanClosing)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "x", "Page 2 of ")) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const std::optional<e2e::ScreenPos> note = p.screen().find("Note: PC clock");
  ASSERT_TRUE(note.has_value()) << p.dump();
  EXPECT_EQ(p.screen_line(note->row),
            "Note: PC clock UTC+2.00 from 2026-03-29 02:00:00; plan keeps SITE.TXT's +1.00")
      << p.dump();
  EXPECT_EQ(p.screen_line(note->row + 1), "") << p.dump();  // the almanac is two days old
  const std::string plan = dir.read_file("PLAN.CSV").value_or("");
  EXPECT_EQ(lines_starting(plan, "2026-03-29 02:00:00,").size(), 1u);
  EXPECT_EQ(lines_starting(plan, "2026-03-29 02:50:00,").size(), 1u);
  EXPECT_EQ(lines_of(plan).back().substr(0, 20), "2026-03-29 23:50:00,");
  ASSERT_TRUE(e2e::press_and_settle(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

}  // namespace
