// Faults from outside the program, end to end in a pseudo-terminal:
// terminating signals at the menu, during the live display and during the two
// reports, a file-size limit that fills the "disk" while a report is appended,
// a stop and continue at the menu, during the live display and at the PRN
// prompt, and one whole session under valgrind's memcheck.
//
// The reports must hold only complete rows whatever ends the program: every
// line ends in a line feed and every line is a header line or a row equal to
// the one a full run writes. A signal during a report comes while the program
// is blocked reading sp3.txt, a FIFO the test holds half-way (held_sp3.h).
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/held_sp3.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

#if defined(__SANITIZE_ADDRESS__)
#define GPSALM_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GPSALM_TEST_SANITIZED 1
#endif
#endif

namespace {

using e2e::case_name;
using e2e::kListingPrompt;
using e2e::kLiveTitleStart;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::Millis;

constexpr const char* kSummaryFile = "SUMM_LLA.CSV";
constexpr const char* kExportFile = "DIFF_XYZ.CSV";

// The benchmark pair of make_examples: PRNs 1 to 32 in order, 2016 epochs
// five minutes apart from 2026-12-21 00:00:00.
constexpr int kBenchSatellites = 32;
constexpr int kBenchEpochs = 2016;
constexpr int kBenchEpochStepSeconds = 300;
constexpr int kExportPrn = 5;
// Header lines of a report block.
constexpr size_t kSummaryHeader = 6;
constexpr size_t kExportHeader = 3;

// ---------------------------------------------------------------- input sets

using e2e::example_clock;
using e2e::write_bench_set;
using e2e::write_example_set;

// ---------------------------------------------------------------- reports

struct ReportText {
  std::vector<std::string> lines;  // the complete lines, without their line feeds
  std::string torn_tail;           // whatever follows the last line feed
};

ReportText split_report(const std::string& text) {
  ReportText report;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    report.lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  report.torn_tail = text.substr(start);
  return report;
}

// A SUMM_LLA.CSV row: " %2d," then twelve "%9.2f" fields, each to its second decimal.
bool summary_row(const std::string& line, int prn) {
  static const std::regex kRow(R"( [ 1-3][0-9](, +-?[0-9]+\.[0-9]{2}){12})");
  return std::regex_match(line, kRow) && std::stoi(line) == prn;
}

// A DIFF_XYZ.CSV row: the 24-character date, then three "%f" numbers.
bool export_row(const std::string& line) {
  static const std::regex kRow(
      R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
      R"([ 0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}(,-?[0-9]+\.[0-9]{6}){3})");
  return std::regex_match(line, kRow);
}

// The calendar text of the benchmark pair's epoch `index` (from 0).
std::string bench_epoch_text(int index) {
  std::tm first{};
  first.tm_year = 2026 - 1900;
  first.tm_mon = 11;
  first.tm_mday = 21;
  const time_t t = timegm(&first) + static_cast<time_t>(index) * kBenchEpochStepSeconds;
  std::tm fields{};
  gmtime_r(&t, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &fields);
  return text;
}

// SUMM_LLA.CSV of one run from an absent file over the benchmark pair: the
// six header lines, then one row per satellite in almanac order. Every
// complete line is checked; `*rows` gets the number of rows.
::testing::AssertionResult check_summary_lines(const std::vector<std::string>& lines, int* rows) {
  *rows = 0;
  // A run stopped before any satellite was reported writes nothing.
  if (lines.empty()) return ::testing::AssertionSuccess();
  static const std::regex kSamples(R"([0-9]+ x 5 min samples per satellite)");
  const bool header =
      lines.size() >= 6 &&
      lines[0] ==
          "SP3 - Almanac Position difference in Sub Satellite LLA (Latitude:Longitude:Altitude)" &&
      lines[1].rfind("Almanac Epoch ", 0) == 0 && std::regex_match(lines[2], kSamples) &&
      lines[3] ==
          "LAT and LON in units of minutes of arc (1/60th degree) : ALTitude in Units of Km" &&
      lines[4] == "AVG figures are based on the ABSOLUTE value of the difference" &&
      lines[5].rfind("PRN,   LAT Min,   LAT AVG,", 0) == 0;
  if (!header) return ::testing::AssertionFailure() << "no complete header block";
  for (size_t i = 6; i < lines.size(); ++i) {
    const int prn = static_cast<int>(i - 5);
    if (!summary_row(lines[i], prn)) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " is not the row of PRN " << prn << ": \"" << lines[i] << "\"";
    }
  }
  *rows = static_cast<int>(lines.size()) - 6;
  return ::testing::AssertionSuccess();
}

// DIFF_XYZ.CSV of one export of kExportPrn from an absent file over the
// benchmark pair: the three header lines, then one row per epoch from the
// first, none missing.
::testing::AssertionResult check_export_lines(const std::vector<std::string>& lines, int* rows) {
  *rows = 0;
  const bool header = lines.size() >= 3 &&
                      lines[0] == "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN " +
                                      std::to_string(kExportPrn) &&
                      lines[1].rfind("Almanac Epoch ", 0) == 0 &&
                      lines[1].find(bench_epoch_text(0)) != std::string::npos &&
                      lines[2] == "Date,X diff,Y diff,Z diff";
  if (!header) return ::testing::AssertionFailure() << "no complete header block";
  for (size_t i = 3; i < lines.size(); ++i) {
    const int epoch = static_cast<int>(i - 3);
    if (!export_row(lines[i]) || lines[i].compare(0, 24, bench_epoch_text(epoch)) != 0) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " is not the row of epoch "
                                           << bench_epoch_text(epoch) << ": \"" << lines[i] << "\"";
    }
  }
  *rows = static_cast<int>(lines.size()) - 3;
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- signals

enum class Scene { menu, live_display, lla_summary, xyz_export };

struct SignalCase {
  const char* name;
  Scene scene;
  int signal;
  bool typed;  // Ctrl-C typed on the terminal: SIGINT to the foreground group
  int then;    // a second signal sent straight after the first, mostly before the
               // program has acted on it; 0: none
};

const SignalCase kSignalCases[] = {
    {"MenuSigint", Scene::menu, SIGINT, false, 0},
    {"MenuSigterm", Scene::menu, SIGTERM, false, 0},
    {"MenuSighup", Scene::menu, SIGHUP, false, 0},
    {"MenuCtrlC", Scene::menu, SIGINT, true, 0},
    {"LiveDisplaySigint", Scene::live_display, SIGINT, false, 0},
    {"LiveDisplaySigterm", Scene::live_display, SIGTERM, false, 0},
    {"LiveDisplaySighup", Scene::live_display, SIGHUP, false, 0},
    {"LiveDisplayCtrlC", Scene::live_display, SIGINT, true, 0},
    {"SummarySigint", Scene::lla_summary, SIGINT, false, 0},
    {"SummarySigterm", Scene::lla_summary, SIGTERM, false, 0},
    {"SummarySighup", Scene::lla_summary, SIGHUP, false, 0},
    {"SummaryCtrlC", Scene::lla_summary, SIGINT, true, 0},
    {"SummarySigintThenSigterm", Scene::lla_summary, SIGINT, false, SIGTERM},
    {"ExportSigint", Scene::xyz_export, SIGINT, false, 0},
    {"ExportSigterm", Scene::xyz_export, SIGTERM, false, 0},
    {"ExportSighup", Scene::xyz_export, SIGHUP, false, 0},
    {"ExportCtrlC", Scene::xyz_export, SIGINT, true, 0},
    {"ExportSigintThenSigterm", Scene::xyz_export, SIGINT, false, SIGTERM},
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class FaultsSignalE2e : public ::testing::TestWithParam<SignalCase> {};

// What a scene's report file held before the signal's run, and where that
// run's screen output starts.
struct SceneStart {
  std::string full_run;  // the report after a full run of the same key
  size_t from = 0;       // mark before the run the signal stops
};

// Brings the program to where the signal goes: the menu, two refreshes into
// the live display, or a report blocked half-way through sp3.txt after a full
// run of the same report (the file from the example set, then the held FIFO).
::testing::AssertionResult start_scene(e2e::PtyProcess& p, const e2e::TempDir& dir, Scene scene,
                                       std::unique_ptr<e2e::HeldFifo>& sp3, SceneStart* start) {
  start->from = p.mark();
  switch (scene) {
    case Scene::menu: return ::testing::AssertionSuccess();
    case Scene::live_display:
      p.send("1");
      return p.wait_until([&] { return p.count_in_output(kLiveTitleStart, start->from) >= 2; },
                          "two refreshes of the live display");
    case Scene::lla_summary: {
      p.send("8");
      ::testing::AssertionResult done =
          p.wait_for_output(kSummaryClosing, e2e::default_timeout(), start->from);
      if (!done) return done;
      start->full_run = dir.read_file(kSummaryFile).value_or("");
      sp3 = e2e::hold_example_sp3(dir);
      ::testing::AssertionResult menu = e2e::press(p, "x", kMenuLine);
      if (!menu) return menu;
      start->from = p.mark();
      p.send("8");
      return e2e::wait_for_hold(p, *sp3);
    }
    case Scene::xyz_export: {
      p.send("9");
      ::testing::AssertionResult prompt =
          p.wait_for_output(kPrnPrompt, e2e::default_timeout(), start->from);
      if (!prompt) return prompt;
      // The file is open for this export; the next prompt opens the FIFO.
      sp3 = e2e::hold_example_sp3(dir);
      const size_t export_from = p.mark();
      ::testing::AssertionResult saved =
          e2e::press(p, std::to_string(kExportPrn) + "\r", " 96 lines saved");
      if (!saved) return saved;
      prompt = p.wait_for_output(kPrnPrompt, e2e::default_timeout(), export_from);
      if (!prompt) return prompt;
      start->full_run = dir.read_file(kExportFile).value_or("");
      start->from = p.mark();
      p.send(std::to_string(kExportPrn) + "\r");
      return e2e::wait_for_hold(p, *sp3);
    }
  }
  return ::testing::AssertionFailure() << "unknown scene";
}

TEST_P(FaultsSignalE2e, EndsByTheSignalWithTheTerminalRestoredAndOnlyCompleteRows) {
  const SignalCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(write_example_set(dir));
  std::unique_ptr<e2e::HeldFifo> sp3;  // outlives the program
  e2e::PtyProcess p(dir, example_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  SceneStart start;
  ASSERT_TRUE(start_scene(p, dir, c.scene, sp3, &start)) << p.dump();
  if (c.typed) {
    p.send("\x03");
  } else {
    p.send_signal(c.signal);
    if (c.then != 0) p.send_signal(c.then);
  }
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.ended_by_signal(c.signal, c.then))
      << "expected the end by signal " << c.signal << " (status 128 + " << c.signal
      << " in a shell)" << (c.then != 0 ? " or by the second one" : "") << ", got " << s.describe()
      << "\n"
      << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();

  switch (c.scene) {
    case Scene::menu:
    case Scene::live_display:
      EXPECT_FALSE(dir.exists(kSummaryFile));
      EXPECT_FALSE(dir.exists(kExportFile));
      break;
    case Scene::lla_summary: {
      // The run stopped: no closing lines, and after the full run's block
      // only whole lines of that block, in its order.
      EXPECT_EQ(p.transcript().find(kSummaryClosing, start.from), std::string::npos) << p.dump();
      const std::string text = dir.read_file(kSummaryFile).value_or("");
      ASSERT_EQ(text.compare(0, start.full_run.size(), start.full_run), 0)
          << "the full run's lines changed";
      EXPECT_TRUE(
          e2e::whole_lines_of(start.full_run, text.substr(start.full_run.size()), kSummaryHeader));
      break;
    }
    case Scene::xyz_export: {
      // Every row of the epochs read before the signal, and nothing more.
      EXPECT_EQ(p.transcript().find("lines saved", start.from), std::string::npos) << p.dump();
      const std::string text = dir.read_file(kExportFile).value_or("");
      ASSERT_EQ(text.compare(0, start.full_run.size(), start.full_run), 0)
          << "the full run's lines changed";
      const ReportText full = split_report(start.full_run);
      std::string expected;
      for (size_t i = 0; i < kExportHeader + e2e::kHeldEpochs; ++i)
        expected += full.lines[i] + "\n";
      EXPECT_EQ(text.substr(start.full_run.size()), expected);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsSignalE2e, ::testing::ValuesIn(kSignalCases),
                         case_name<SignalCase>);

// ---------------------------------------------------------------- full disk

// The program started by /bin/sh under a file-size limit, with SIGXFSZ
// ignored (an ignored signal stays ignored across exec), so a write past the
// limit fails with EFBIG, as on a full disk, instead of killing the program.
e2e::RunOptions limited_file_size(int blocks) {
  e2e::RunOptions options = example_clock();
  options.program = "/bin/sh";
  options.args = {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\"",
                  GPSALM_BINARY};
  return options;
}

// An earlier export block, one row.
constexpr const char* kEarlierExport =
    "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 7\n"
    "Almanac Epoch 0.693 days in future w.r.t Mon Dec 21 00:00:00 2026\n"
    "Date,X diff,Y diff,Z diff\n"
    "Mon Dec 21 00:00:00 2026,-0.512345,1.234567,0.004321\n";

struct FullDiskCase {
  const char* name;
  const char* key;   // the menu key; key 9 then gets kExportPrn
  int limit_blocks;  // ulimit -f, in the 512-byte blocks of a POSIX shell
  const char* file;
  const char* message;
  const char* earlier;  // the file's content from an earlier run; nullptr: absent
};

// clang-format off
const FullDiskCase kFullDiskCases[] = {
    // Header and about ten rows of 13 fields.
    {"Summary", "8", 4, kSummaryFile, "Could not write SUMM_LLA.CSV, aborting program",
     nullptr},
    // Header and about three hundred rows of the 2016.
    {"Export", "9", 32, kExportFile, "Could not write DIFF_XYZ.CSV, aborting program", nullptr},
    // The same after an earlier export: what a failed write cuts back stays
    // within this run's lines.
    {"ExportAfterAnEarlierRun", "9", 32, kExportFile,
     "Could not write DIFF_XYZ.CSV, aborting program", kEarlierExport},
};
// clang-format on

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FaultsFullDiskE2e : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FaultsFullDiskE2e, ReportsTheFailedWriteEndsWithCode1AndKeepsTheRowsBefore) {
  const FullDiskCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(write_bench_set(dir));
  const std::string earlier = c.earlier != nullptr ? c.earlier : "";
  if (c.earlier != nullptr) {
    ASSERT_TRUE(dir.write_file(c.file, earlier));
  }
  e2e::PtyProcess p(dir, limited_file_size(c.limit_blocks));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const size_t from = p.mark();
  p.send(c.key);
  if (c.key[0] == '9') {
    ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
    p.send(std::to_string(kExportPrn) + "\r");
  }
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && s.exited && s.code == 1) << s.describe() << p.dump();
  EXPECT_NE(p.transcript().find(c.message, from), std::string::npos) << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();

  const std::string text = dir.read_file(c.file).value_or("");
  ASSERT_EQ(text.substr(0, earlier.size()), earlier) << "the earlier run's lines changed";
  const ReportText report = split_report(text.substr(earlier.size()));
  int rows = 0;
  const bool summary = c.key[0] == '8';
  // Every complete line is a header line or a row, in order, none missing.
  EXPECT_TRUE(summary ? check_summary_lines(report.lines, &rows)
                      : check_export_lines(report.lines, &rows));
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, summary ? kBenchSatellites : kBenchEpochs);
  // The write that failed must not leave part of a row behind.
  EXPECT_EQ(report.torn_tail, "") << "the file ends in a torn row after " << rows
                                  << " complete rows";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsFullDiskE2e, ::testing::ValuesIn(kFullDiskCases),
                         case_name<FullDiskCase>);

// ---------------------------------------------------------------- job control

enum class StopScene { menu, live_display, prn_prompt };

struct StopCase {
  const char* name;
  StopScene scene;
  bool typed;  // Ctrl-Z typed on the terminal, or SIGTSTP sent to the program
};

const StopCase kStopCases[] = {
    {"AtTheMenu", StopScene::menu, false},
    {"DuringTheLiveDisplay", StopScene::live_display, false},
    {"DuringTheLiveDisplayCtrlZ", StopScene::live_display, true},
    {"AtThePrnPromptCtrlZ", StopScene::prn_prompt, true},
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class FaultsJobControlE2e : public ::testing::TestWithParam<StopCase> {};

// True when a prompt row on the screen shows `answer` after it, the
// terminal's "^Z" echo of the stop key left out.
bool answer_on_screen(const e2e::PtyProcess& p, const std::string& answer) {
  const std::string prompt = kPrnPrompt;
  for (int row = 0; row < p.screen().rows(); ++row) {
    std::string line = p.screen_line(row);
    if (line.rfind(prompt, 0) != 0) continue;
    line.erase(0, prompt.size());
    for (size_t at = line.find("^Z"); at != std::string::npos; at = line.find("^Z")) {
      line.erase(at, 2);
    }
    if (line == answer) return true;
  }
  return false;
}

bool in_keys_mode(const e2e::PtyProcess& p) {
  return (p.current_modes().c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
}

// Stopped, the terminal is the shell's again; continued, the program takes
// keys mode back and goes on where it was: the menu takes keys, the live
// display (which draws nothing while stopped) refreshes, the PRN prompt edits
// and echoes the answer itself.
TEST_P(FaultsJobControlE2e, StoppedGivesTheTerminalBackAndContinuedGoesOn) {
  const StopCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(write_example_set(dir));
  e2e::PtyProcess p(dir, example_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  switch (c.scene) {
    case StopScene::menu: break;
    case StopScene::live_display:
      ASSERT_TRUE(e2e::press(p, "1", kLiveTitleStart)) << p.dump();
      break;
    case StopScene::prn_prompt: ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump(); break;
  }
  ASSERT_TRUE(p.wait_until([&] { return in_keys_mode(p); }, "keys mode"))
      << p.terminal_modes_difference();

  if (c.typed) {
    p.send("\x1a");
  } else {
    p.send_signal(SIGTSTP);
  }
  ASSERT_TRUE(p.wait_for_stop()) << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  if (c.scene == StopScene::live_display) {
    // Stopped, it draws nothing, though a clock second passes.
    const size_t from = p.mark();
    p.read_for(Millis{1200});
    EXPECT_EQ(p.count_in_output(kLiveTitleStart, from), 0u) << p.dump();
  }
  p.resume();
  // The continue handler takes keys mode back before anything else.
  ASSERT_TRUE(p.wait_until([&] { return in_keys_mode(p); }, "keys mode after the continue"))
      << p.terminal_modes_difference();

  switch (c.scene) {
    case StopScene::menu: ASSERT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump(); break;
    case StopScene::live_display: {
      const size_t from = p.mark();
      ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kLiveTitleStart, from) >= 2; },
                               "two refreshes after the continue"))
          << p.dump();
      ASSERT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump();
      break;
    }
    case StopScene::prn_prompt: {
      // "8", the erase key, "5": the answer is 5 where the line is edited.
      const char erase = static_cast<char>(p.original_modes().c_cc[VERASE]);
      const size_t from = p.mark();
      ASSERT_TRUE(e2e::press(p, std::string("8") + erase + "5\r", " 96 lines saved")) << p.dump();
      EXPECT_TRUE(answer_on_screen(p, "5")) << "the edited answer was not echoed\n" << p.dump();
      const std::string report = dir.read_file(kExportFile).value_or("");
      EXPECT_EQ(report.substr(0, report.find('\n')),
                "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 5");
      ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
      p.send("\r");
      ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), from)) << p.dump();
      break;
    }
  }
  p.send("\x1b");
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && s.exited && s.code == 0) << s.describe();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsJobControlE2e, ::testing::ValuesIn(kStopCases),
                         case_name<StopCase>);

// ---------------------------------------------------------------- valgrind

// Valgrind cannot run a program built with AddressSanitizer, so the sanitizer
// build has no such test.
#ifndef GPSALM_TEST_SANITIZED

// Full path of `name` on PATH, or empty.
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}


// Waits for the program to be quiet, so the key that follows comes after the
// screen is shown and its keys discarded, then types it.
void type_after_screen(e2e::PtyProcess& p, const char* keys) {
  EXPECT_TRUE(p.wait_for_idle(Millis{300}, Millis{60000}));
  p.send(keys);
}

// One session through every screen on the example set under memcheck, on the
// real clock (libfaketime is not preloaded under valgrind; the example almanac
// resolves its week with any clock from 2019 to 2028).
TEST(FaultsValgrindE2e, WholeSessionHasNoMemoryErrorsAndNoDefiniteLeaks) {
  const std::string valgrind = find_on_path("valgrind");
  if (valgrind.empty())
    GTEST_SKIP() << "valgrind is not installed (scripts/install-deps installs it)";
  e2e::TempDir dir;
  ASSERT_TRUE(write_example_set(dir));
  e2e::RunOptions options;
  options.program = valgrind;
  options.args = {"--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                  "--log-file=" + dir.file_path("valgrind.log"), GPSALM_BINARY};
  // Memcheck runs the program some thirty times slower.
  constexpr Millis kSlow{60000};
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine, kSlow)) << p.dump();

  size_t from = p.mark();
  type_after_screen(p, "7");
  for (size_t shown = 1; shown <= 2; ++shown) {
    ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kListingPrompt, from) >= shown; },
                             "an almanac record", kSlow))
        << p.dump();
    type_after_screen(p, shown == 1 ? "n" : "\x1b");
  }
  ASSERT_TRUE(p.wait_for_output(kMenuLine, kSlow, from)) << p.dump();

  from = p.mark();
  type_after_screen(p, "1");
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kLiveTitleStart, from) >= 2; },
                           "two refreshes of the live display", kSlow))
      << p.dump();
  p.send("x");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, kSlow, from)) << p.dump();

  from = p.mark();
  type_after_screen(p, "8");
  ASSERT_TRUE(p.wait_for_output(kSummaryClosing, kSlow, from)) << p.dump();
  type_after_screen(p, "x");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, kSlow, from)) << p.dump();

  from = p.mark();
  type_after_screen(p, "9");
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, kSlow, from)) << p.dump();
  from = p.mark();
  type_after_screen(p, "5\r");
  ASSERT_TRUE(p.wait_for_output(" 96 lines saved", kSlow, from)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, kSlow, from)) << p.dump();
  type_after_screen(p, "\r");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, kSlow, from)) << p.dump();

  type_after_screen(p, "\x1b");
  const e2e::ExitStatus s = p.wait_for_exit(kSlow);
  const std::string log = dir.read_file("valgrind.log").value_or("");
  EXPECT_TRUE(s.finished && s.exited && s.code == 0) << s.describe() << "\n" << log;
  EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
  EXPECT_FALSE(std::regex_search(log, std::regex("ERROR SUMMARY: [1-9]"))) << log;
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}
#endif

}  // namespace
