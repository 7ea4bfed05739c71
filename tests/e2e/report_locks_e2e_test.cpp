// Runs at the same time in one folder: each run's block of SUMM_LLA.CSV and
// DIFF_XYZ.CSV stays whole under the file's lock, from its first line to its
// last row; a run held by a lock that another process holds says so once and
// goes on when it is released, or ends by a signal while it waits; and a run
// that writes nothing neither waits nor creates the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::lines_of;
using e2e::TempDir;

constexpr const char* kSummaryTitle =
    "SP3 - Almanac Position difference in Sub Satellite LLA (Latitude:Longitude:Altitude)";
constexpr const char* kXyzTitle = "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN ";
constexpr const char* kSummaryWait = "SUMM_LLA.CSV is in use by another run; waiting...";
constexpr const char* kXyzWait = "DIFF_XYZ.CSV is in use by another run; waiting...";
// A run over the seven-day benchmark pair, with room for a slow (sanitizer) build.
constexpr e2e::Millis kRunTimeout{60000};

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args) {
  CommandOptions options;
  options.args = std::move(args);
  return e2e::run_command(dir.path(), options);
}

// The blocks of a report, each from its title line to the line before the
// next title; a line before the first title is a block of its own.
std::vector<std::string> blocks_of(const std::string& text, const std::string& title) {
  std::vector<std::string> blocks;
  for (const std::string& line : lines_of(text)) {
    if (blocks.empty() || line.rfind(title, 0) == 0) blocks.emplace_back();
    blocks.back() += line + "\n";
  }
  return blocks;
}

// An exclusive lock on a report file, as another run would hold it.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Appends `line` as the holder's own, then gives the lock back.
  void release(const std::string& line = "") {
    if (fd_ < 0) return;
    if (!line.empty()) {
      EXPECT_EQ(::write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// ---------------------------------------------------------------- many runs at once

TEST(ReportLocksE2e, CommandsAndTheProgramAtOnceInOneFolderKeepEveryBlockWhole) {
  // What each run writes on its own: the summary's block, and the block of
  // each PRN exported.
  const std::vector<int> prns = {3, 5, 7, 9, 11, 13, 17, 21};
  std::string summary_block;
  std::map<int, std::string> xyz_block;
  {
    TempDir alone;
    ASSERT_TRUE(e2e::write_bench_set(alone));
    ASSERT_EQ(gpsalm(alone, {"summary"}).code, 0);
    summary_block = alone.read_file("SUMM_LLA.CSV").value_or("");
    std::vector<std::string> args = {"xyz"};
    for (int prn : prns) args.push_back(std::to_string(prn));
    ASSERT_EQ(gpsalm(alone, args).code, 0);
    for (const std::string& block :
         blocks_of(alone.read_file("DIFF_XYZ.CSV").value_or(""), kXyzTitle)) {
      xyz_block[std::stoi(block.substr(std::string(kXyzTitle).size()))] = block;
    }
    ASSERT_EQ(xyz_block.size(), prns.size());
    ASSERT_EQ(lines_of(summary_block).size(), 6u + 32u);
    ASSERT_EQ(lines_of(xyz_block[3]).size(), 3u + 2016u);
  }

  // Rounds of four xyz runs of two PRNs each and three summaries, all at
  // once, beside `stress` when it is there; the interactive program runs
  // key 8 and key 9 in the same folder meanwhile.
  TempDir dir;
  ASSERT_TRUE(e2e::write_bench_set(dir));
  constexpr int kRounds = 6;
  std::string script =
      "stress_pid=; if command -v stress >/dev/null; then stress --cpu 2 --timeout 120 "
      ">/dev/null 2>&1 & stress_pid=$!; fi\n"
      "status=0\n"
      "for round in $(seq " +
      std::to_string(kRounds) +
      "); do\n"
      "  pids=\n";
  for (size_t k = 0; k < prns.size(); k += 2) {
    script += "  \"$0\" xyz " + std::to_string(prns[k]) + " " + std::to_string(prns[k + 1]) +
              " >/dev/null 2>&1 & pids=\"$pids $!\"\n";
  }
  script +=
      "  for k in 1 2 3; do \"$0\" summary >/dev/null 2>&1 & pids=\"$pids $!\"; done\n"
      "  for pid in $pids; do wait $pid || status=1; done\n"
      "done\n"
      "if [ -n \"$stress_pid\" ]; then kill $stress_pid; wait $stress_pid; fi\n"
      "exit $status\n";
  CommandOptions options;
  options.program = "sh";
  options.args = {"-c", script, GPSALM_BINARY};
  CommandResult commands;
  std::thread runs([&] { commands = e2e::run_command(dir.path(), options); });

  e2e::RunOptions program = e2e::example_clock();
  e2e::PtyProcess p(dir, program);
  EXPECT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "8", kSummaryClosing, kRunTimeout)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "5\r", kPrnPrompt, kRunTimeout)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "21\r", kPrnPrompt, kRunTimeout)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "\r", kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
  runs.join();
  EXPECT_TRUE(commands.exited && commands.code == 0) << commands.describe();

  // Every block whole, each exactly as a run alone writes it, none lost.
  const std::vector<std::string> summaries =
      blocks_of(dir.read_file("SUMM_LLA.CSV").value_or(""), kSummaryTitle);
  EXPECT_EQ(summaries.size(), static_cast<size_t>(3 * kRounds + 1));
  for (size_t b = 0; b < summaries.size(); ++b) {
    EXPECT_EQ(summaries[b], summary_block) << "SUMM_LLA.CSV block " << b;
  }
  std::map<int, int> exported;
  for (const std::string& block :
       blocks_of(dir.read_file("DIFF_XYZ.CSV").value_or(""), kXyzTitle)) {
    const int prn =
        block.rfind(kXyzTitle, 0) == 0 ? std::stoi(block.substr(std::string(kXyzTitle).size())) : 0;
    ++exported[prn];
    EXPECT_EQ(block, xyz_block[prn]) << "DIFF_XYZ.CSV block of PRN " << prn;
  }
  std::map<int, int> expected;
  for (int prn : prns) expected[prn] = kRounds;
  expected[5] += 1;  // key 9's
  expected[21] += 1;
  EXPECT_EQ(exported, expected);
}

// ---------------------------------------------------------------- a lock held by another

struct HeldCase {
  const char* name;
  const char* report;
  std::vector<std::string> args;  // the command; empty for the program's key
  const char* keys;               // the program's key (and answer)
  const char* wait_line;
  const char* title;
};

class ReportLockHeld : public ::testing::TestWithParam<HeldCase> {
 protected:
  // The bench set in the folder, the report's lock taken by another run, and
  // the program started on the case's command or key until it says it waits.
  void start_waiting() {
    const HeldCase& c = GetParam();
    ASSERT_TRUE(e2e::write_bench_set(dir_));
    other_ = std::make_unique<HeldLock>(dir_.file_path(c.report));
    e2e::RunOptions options = e2e::example_clock();
    options.args = c.args;
    process_ = std::make_unique<e2e::PtyProcess>(dir_, options);
    if (c.args.empty()) start_at_the_menu(*process_, c.keys);
    ASSERT_TRUE(process_->wait_for_output(c.wait_line, kRunTimeout)) << process_->dump();
  }

  // The program's key at the menu, and key 9's answer, PRN 7.
  static void start_at_the_menu(e2e::PtyProcess& p, const char* key) {
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    if (key[0] == '9') {
      ASSERT_TRUE(e2e::press(p, key, kPrnPrompt)) << p.dump();
      p.send("7\r");
    } else {
      p.send(key);
    }
  }

  // Destroyed in reverse: the program first, then the lock, then the folder.
  TempDir dir_;
  std::unique_ptr<HeldLock> other_;
  std::unique_ptr<e2e::PtyProcess> process_;
};

TEST_P(ReportLockHeld, TheRunSaysOnceThatItWaitsAndGoesOnWhenReleased) {
  const HeldCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_waiting());
  TempDir& dir = dir_;
  HeldLock& other = *other_;
  e2e::PtyProcess& p = *process_;
  // Held: nothing of the run's block in the file.
  EXPECT_EQ(dir.read_file(c.report).value_or("?"), "");
  other.release("the other run's line\n");
  if (c.args.empty()) {
    ASSERT_TRUE(p.wait_for_output(c.keys[0] == '8' ? kSummaryClosing : "lines saved", kRunTimeout))
        << p.dump();
  } else {
    const e2e::ExitStatus s = p.wait_for_exit();
    EXPECT_TRUE(s.exited && s.code == 0) << s.describe() << p.dump();
  }
  EXPECT_EQ(p.count_in_output(c.wait_line), 1u) << p.dump();
  const std::string text = dir.read_file(c.report).value_or("");
  const std::vector<std::string> blocks = blocks_of(text, c.title);
  ASSERT_EQ(blocks.size(), 2u) << text;
  EXPECT_EQ(blocks[0], "the other run's line\n");
  EXPECT_EQ(blocks[1].rfind(c.title, 0), 0u);
  EXPECT_GT(lines_of(blocks[1]).size(), 32u);
}

TEST_P(ReportLockHeld, ASignalWhileWaitingEndsTheRunWithNothingWritten) {
  const HeldCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_waiting());
  TempDir& dir = dir_;
  HeldLock& other = *other_;
  e2e::PtyProcess& p = *process_;
  p.send_signal(SIGTERM);
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && !s.exited && s.signal == SIGTERM) << s.describe() << p.dump();
  if (c.args.empty()) {
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
  other.release();
  EXPECT_EQ(dir.read_file(c.report).value_or("?"), "");
}

const HeldCase kHeldCases[] = {
    {"Summary", "SUMM_LLA.CSV", {"summary"}, "", kSummaryWait, kSummaryTitle},
    {"Xyz", "DIFF_XYZ.CSV", {"xyz", "7"}, "", kXyzWait, kXyzTitle},
    {"Key8", "SUMM_LLA.CSV", {}, "8", kSummaryWait, kSummaryTitle},
    {"Key9", "DIFF_XYZ.CSV", {}, "9", kXyzWait, kXyzTitle},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportLockHeld, ::testing::ValuesIn(kHeldCases),
                         e2e::case_name<HeldCase>);

// ---------------------------------------------------------------- nothing to write

TEST(ReportLocksE2e, ARunThatWritesNothingNeitherWaitsNorCreatesTheFile) {
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  // An SP3 file with no satellite of the almanac: the summary has no row.
  ASSERT_TRUE(dir.write_file("sp3.txt",
                             "#cP2026 12 24  0  0  0.00000000\n*  2026 12 24  0  0  0.00000000\n"
                             "PR05  1000.0 2000.0 3000.0\nEOF\n"));
  const CommandResult alone = gpsalm(dir, {"summary"});
  EXPECT_TRUE(alone.exited && alone.code == 0) << alone.describe();
  EXPECT_FALSE(dir.exists("SUMM_LLA.CSV"));

  // With the files locked by another: no wait, nothing written (a PRN the
  // almanac lacks gives no header line).
  HeldLock summary_lock(dir.file_path("SUMM_LLA.CSV"));
  const CommandResult summary = gpsalm(dir, {"summary"});
  EXPECT_TRUE(summary.exited && summary.code == 0) << summary.describe();
  EXPECT_EQ(summary.err.find("in use"), std::string::npos) << summary.err;
  HeldLock xyz_lock(dir.file_path("DIFF_XYZ.CSV"));
  const CommandResult none = gpsalm(dir, {"xyz", "21"});  // not in the example almanac
  EXPECT_TRUE(none.exited && none.code == 0) << none.describe();
  EXPECT_EQ(none.err.find("in use"), std::string::npos) << none.err;
  EXPECT_EQ(dir.read_file("SUMM_LLA.CSV").value_or("?"), "");
  EXPECT_EQ(dir.read_file("DIFF_XYZ.CSV").value_or("?"), "");
}

}  // namespace
