// Golden files for what users see: each folder under tests/golden/ is a case,
// with a case.txt naming its inputs, the PC clock and the outputs to compare,
// and one expected file per output. The driver runs the real program in a
// pseudo-terminal through one session (menu, keys 7, 2, 3, 1, 8 and 9, ESC),
// keeps the screens and report files named in case.txt, and compares each with
// its expected file, failing with a unified diff. With GPSALM_UPDATE_GOLDEN=1
// it writes the produced files as the new expected ones instead.
//
// The clock is the harness's FrozenClock: it stands still until the driver
// moves it to the next second, so the display's first refresh is always the
// one for the case's instant.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

namespace fs = std::filesystem;
using e2e::FrozenClock;
using e2e::kListingPrompt;
using e2e::kLiveHeader;
using e2e::kMenuLast;
using e2e::kPcTime;
using e2e::kPlanClosing;
using e2e::kPrnPrompt;
using e2e::kSkyKeys;
using e2e::kSummaryClosing;
using e2e::Millis;

const std::string kGoldenDir = std::string(GPSALM_SOURCE_DIR) + "/tests/golden";
const std::string kExamples = GPSALM_EXAMPLES_DIR;
const std::string kData = GPSALM_DATA_DIR;
constexpr const char* kCaseFile = "case.txt";
constexpr const char* kUpdateVariable = "GPSALM_UPDATE_GOLDEN";

// The end of the live display's count line, which follows its column header.
constexpr const char* kDisplayCount = " SV's";
// Key 3's prompts, in the order it asks them.
constexpr const char* kPlanPrompts[] = {e2e::kStartPrompt, e2e::kHoursPrompt, e2e::kMaskPrompt,
                                        e2e::kWindowPrompt};
// The titles of the plan's pages after the chart.
constexpr const char* kPlanPageTitles[][2] = {
    {"plan_summary.screen", "Plan summary: "},
    {"plan_visibility.screen", "Visibility of each SV, "},
    {"plan_passes.screen", "Passes above "},
};

// The outputs a case can name, and the menu key whose visit produces each.
struct CheckKind {
  const char* name;
  char key;  // 0: the menu at start-up
};
// clang-format off
const CheckKind kChecks[] = {
    {"menu.screen", 0},             // the main screen after start-up
    {"listing_first.screen", '7'},  // key 7, the first record and its prompt
    {"display.screen", '1'},        // key 1, the refresh at the case's instant
    {"summary.screen", '8'},        // key 8, the screen once the run has finished
    {"SUMM_LLA.CSV", '8'},          // key 8, the report file
    {"xyz.screen", '9'},            // key 9, the screen after the last PRN's export
    {"DIFF_XYZ.CSV", '9'},          // key 9, the report file after every PRN
    {"sky.screen", '2'},            // key 2, the sky plot at the case's instant
    {"plan.screen", '3'},           // key 3, the chart of the plan with the mask 10
    {"plan_summary.screen", '3'},   // key 3, the summary's page
    {"plan_visibility.screen", '3'},  // key 3, the first page of the visibility chart
    {"plan_passes.screen", '3'},    // key 3, the first page of the passes
    {"PLAN.CSV", '3'},              // key 3, the plan file
};
// clang-format on

std::optional<char> key_of_check(const std::string& name) {
  for (const CheckKind& c : kChecks) {
    if (name == c.name) return c.key;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// case.txt

struct Input {
  std::string name;    // file name in the program's directory
  std::string source;  // "examples/NAME", "data/NAME" or "case/NAME"
};

struct GoldenCase {
  std::string name;
  std::string folder;
  std::vector<Input> inputs;
  std::string clock;  // "YYYY-MM-DD hh:mm:ss", UTC
  std::vector<int> prns;
  std::vector<std::string> checks;

  bool wants(char key) const {
    return std::any_of(checks.begin(), checks.end(),
                       [key](const std::string& c) { return key_of_check(c) == key; });
  }
};

bool valid_clock_text(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  return text.size() == 19 && std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month,
                                          &day, &hour, &minute, &second, &end) == 6;
}

// Reads `folder`/case.txt. Lines: "input NAME SOURCE", "clock YYYY-MM-DD hh:mm:ss",
// "prns N...", "check NAME"; '#' starts a comment. Errors go to `error`.
std::optional<GoldenCase> read_case(const std::string& name, std::string& error) {
  GoldenCase c;
  c.name = name;
  c.folder = kGoldenDir + "/" + name;
  std::ifstream in(c.folder + "/" + kCaseFile);
  if (!in) {
    error = "cannot read " + c.folder + "/" + kCaseFile;
    return std::nullopt;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = c.folder + "/" + kCaseFile + ":" + std::to_string(number) + ": ";
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "input") {
      Input input;
      std::string rest;
      if (!(words >> input.name >> input.source) || (words >> rest)) {
        error = where + "expected \"input NAME SOURCE\"";
        return std::nullopt;
      }
      if (input.source.rfind("examples/", 0) != 0 && input.source.rfind("data/", 0) != 0 &&
          input.source.rfind("case/", 0) != 0) {
        error = where + "the source must start with examples/, data/ or case/";
        return std::nullopt;
      }
      c.inputs.push_back(input);
    } else if (word == "clock") {
      std::string date, time;
      words >> date >> time;
      c.clock = date + " " + time;
      if (!valid_clock_text(c.clock)) {
        error = where + "expected \"clock YYYY-MM-DD hh:mm:ss\"";
        return std::nullopt;
      }
    } else if (word == "prns") {
      for (int prn = 0; words >> prn;) c.prns.push_back(prn);
      if (c.prns.empty() || !words.eof()) {
        error = where + "expected \"prns N...\" with whole numbers";
        return std::nullopt;
      }
    } else if (word == "check") {
      std::string check;
      if (!(words >> check) || !key_of_check(check)) {
        std::string known;
        for (const CheckKind& k : kChecks) known += std::string(" ") + k.name;
        error = where + "expected \"check NAME\", NAME one of" + known;
        return std::nullopt;
      }
      c.checks.push_back(check);
    } else {
      error = where + "unknown word \"" + word + "\"";
      return std::nullopt;
    }
  }
  if (c.clock.empty() || c.checks.empty()) {
    error = c.folder + "/" + kCaseFile + ": a case needs a clock line and at least one check";
    return std::nullopt;
  }
  if (c.wants('9') && c.prns.empty()) {
    error = c.folder + "/" + kCaseFile + ": the key-9 checks need a prns line";
    return std::nullopt;
  }
  return c;
}

// The case folders, sorted: every folder of tests/golden holding a case.txt.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kGoldenDir, error)) {
    if (entry.is_directory() && fs::exists(entry.path() / kCaseFile)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------------------
// Comparing and updating.

bool update_mode() {
  const char* value = std::getenv(kUpdateVariable);
  return value != nullptr && std::string(value) == "1";
}

// A unified diff of `expected` (the file at `expected_path`) against `produced`,
// from diff -u on a temporary copy of the produced text.
std::string unified_diff(const std::string& expected_path, const std::string& label,
                         const std::string& produced) {
  e2e::TempDir scratch;
  if (!scratch.write_file("produced", produced)) return "(could not write the produced text)";
  const std::string command = "diff -u --label 'expected " + label + "' --label 'produced " +
                              label + "' '" + expected_path + "' '" +
                              scratch.file_path("produced") + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return out;
  }
  // diff missing or failing: name the first line that differs.
  std::istringstream a(read_text(expected_path)), b(produced);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return "(the files differ only in their last line end)\n" + out;
    if (more_a != more_b || la != lb) {
      return "line " + std::to_string(line) + ":\n- " + (more_a ? la : "(end of file)") + "\n+ " +
             (more_b ? lb : "(end of file)") + "\n" + out;
    }
  }
}

// Checks (or, in update mode, writes) every output the case names.
void compare_outputs(const GoldenCase& c, const std::map<std::string, std::string>& produced) {
  const bool update = update_mode();
  std::vector<std::string> changed;
  for (const std::string& check : c.checks) {
    const std::string label = c.name + "/" + check;
    const std::string path = c.folder + "/" + check;
    auto found = produced.find(check);
    if (found == produced.end()) {
      ADD_FAILURE() << label << ": the session produced no such output";
      continue;
    }
    const bool exists = fs::exists(path);
    // read_text gives "" for a file it cannot read; a missing one is named below.
    const bool same = exists && read_text(path) == found->second;
    if (update) {
      if (same) continue;
      EXPECT_TRUE(write_text(path, found->second)) << "could not write " << path;
      changed.push_back(label + (exists ? " (rewritten)" : " (created)"));
    } else if (!exists) {
      ADD_FAILURE() << "golden case " << c.name << ": expected file " << check << " is missing ("
                    << path << ").\nCreate it with " << kUpdateVariable
                    << "=1 build-dir/tests/e2e_tests --gtest_filter='Golden*', then read it "
                       "and check it before keeping it.";
    } else if (!same) {
      ADD_FAILURE() << "golden case " << c.name << ", file " << check
                    << " differs from the expected one (" << path << "):\n"
                    << unified_diff(path, label, found->second)
                    << "If the change is meant, run with " << kUpdateVariable
                    << "=1 and explain it in the commit.";
    }
  }
  if (update) {
    std::cout << "[ golden   ] " << c.name << ": ";
    if (changed.empty()) {
      std::cout << "every expected file unchanged";
    } else {
      std::cout << changed.size() << " expected file(s) written:";
    }
    for (const std::string& name : changed) std::cout << "\n[ golden   ]   " << name;
    std::cout << std::endl;
  }
  // Anything else in the folder is a stale expected file or a stray.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(c.folder, error)) {
    const std::string name = entry.path().filename().string();
    const bool named = name == kCaseFile ||
                       std::find(c.checks.begin(), c.checks.end(), name) != c.checks.end() ||
                       std::any_of(c.inputs.begin(), c.inputs.end(),
                                   [&](const Input& i) { return i.source == "case/" + name; });
    EXPECT_TRUE(named) << c.folder << "/" << name << " is not named in " << kCaseFile
                       << ": remove it, or add its check";
  }
}

// ---------------------------------------------------------------------------
// The session.

Millis wait_long() { return e2e::scaled(Millis{15000}); }

// The screen as its expected file holds it: screen_text() plus a final line end.
std::string screen_file(const e2e::PtyProcess& p) { return p.screen_text() + "\n"; }

// Waits for `needle` after `from`, then for the output to rest, so the screen is
// complete when it is read.
::testing::AssertionResult settle_on(e2e::PtyProcess& p, const char* needle, size_t from) {
  ::testing::AssertionResult shown = p.wait_for_output(needle, wait_long(), from);
  if (!shown) return shown;
  return p.wait_for_idle(Millis{150}, wait_long());
}

::testing::AssertionResult back_at_menu(e2e::PtyProcess& p, size_t from) {
  return settle_on(p, kMenuLast, from);
}

// Types `keys`, then settles on `needle` after them as settle_on does.
::testing::AssertionResult press_and_settle_on(e2e::PtyProcess& p, std::string_view keys,
                                               const char* needle) {
  return e2e::press_and_settle(p, keys, needle, wait_long(), Millis{150});
}

// Where the case's inputs are read from.
std::string source_path(const GoldenCase& c, const Input& input) {
  const std::string& s = input.source;
  if (s.rfind("examples/", 0) == 0) return kExamples + "/" + s.substr(9);
  if (s.rfind("case/", 0) == 0) return c.folder + "/" + s.substr(5);
  return kData + "/" + s.substr(5);
}

using Outputs = std::map<std::string, std::string>;

// Key 7: the first record, then ESC.
void visit_listing(e2e::PtyProcess& p, Outputs& out) {
  ASSERT_TRUE(press_and_settle_on(p, "7", kListingPrompt)) << p.dump();
  out["listing_first.screen"] = screen_file(p);
  ASSERT_TRUE(press_and_settle_on(p, "\x1b", kMenuLast)) << p.dump();
}

// "PC Local Time = Thu Dec 24 12:00:00 2026" for the clock text "2026-12-24 12:00:00".
std::string pc_time_line(const std::string& clock_text) {
  std::tm fields{};
  strptime(clock_text.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
  char line[64];
  std::strftime(line, sizeof line, "%a %b %d %H:%M:%S %Y", &fields);
  return kPcTime + std::string(line);
}

// Key 1: the refresh of the clock's instant, then a key and the next second.
void visit_display(e2e::PtyProcess& p, FrozenClock& clock, Outputs& out) {
  size_t from = p.mark();
  p.send("1");
  // The count ends the refresh; it follows the column header.
  ASSERT_TRUE(p.wait_until(
      [&] {
        const size_t header = p.transcript().find(kLiveHeader, from);
        return header != std::string::npos &&
               p.transcript().find(kDisplayCount, header) != std::string::npos;
      },
      "the display's count of satellites", wait_long()))
      << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{150}, wait_long())) << p.dump();
  // With the clock standing still there is exactly one refresh, that of the
  // instant; anything else means the clock did not hold.
  ASSERT_EQ(p.count_in_output(kPcTime, from), 1u)
      << "the fake clock did not stand still at " << clock.now() << "; refreshes drawn:\n"
      << p.transcript().substr(from);
  ASSERT_EQ(p.screen_line(2), pc_time_line(clock.now()))
      << "the refresh captured is not the one for " << clock.now() << "\n"
      << p.dump();
  out["display.screen"] = screen_file(p);
  // The key waits for the next refresh, which the next second brings.
  from = p.mark();
  p.send("x");
  ASSERT_TRUE(clock.tick()) << "cannot move the clock file " << clock.file();
  ASSERT_TRUE(back_at_menu(p, from)) << p.dump();
}

// Key 2: the sky plot at the clock's instant, then a key, which leaves at once.
void visit_sky_plot(e2e::PtyProcess& p, const FrozenClock& clock, Outputs& out) {
  ASSERT_TRUE(press_and_settle_on(p, "2", kSkyKeys)) << p.dump();
  ASSERT_NE(p.screen_line(0).find(pc_time_line(clock.now())), std::string::npos)
      << "the plot captured is not the one for " << clock.now() << "\n"
      << p.dump();
  out["sky.screen"] = screen_file(p);
  ASSERT_TRUE(press_and_settle_on(p, "x", kMenuLast)) << p.dump();
}

// Key 3: Enter at each prompt (now, 24 hours, 10 degrees, a window of 2
// hours), the chart and the file; a key for each next page up to the first
// of the passes, keeping the first page of each kind; then ESC.
void visit_plan(e2e::PtyProcess& p, const e2e::TempDir& dir, Outputs& out) {
  const char* keys = "3";
  for (const char* prompt : kPlanPrompts) {
    ASSERT_TRUE(press_and_settle_on(p, keys, prompt)) << p.dump();
    keys = "\r";
  }
  ASSERT_TRUE(press_and_settle_on(p, "\r", kPlanClosing)) << p.dump();
  out["plan.screen"] = screen_file(p);
  out["PLAN.CSV"] = dir.read_file("PLAN.CSV").value_or("");
  for (const auto& [check, title] : kPlanPageTitles) {
    // Pages of the kind before (a second visibility page) are passed over.
    for (int page = 0;; ++page) {
      ASSERT_LT(page, 8) << "no page titled \"" << title << "\"\n" << p.dump();
      ASSERT_TRUE(press_and_settle_on(p, "x", "Page ")) << p.dump();
      if (p.screen_line(0).rfind(title, 0) == 0) break;
    }
    out[check] = screen_file(p);
  }
  ASSERT_TRUE(press_and_settle_on(p, "\x1b", kMenuLast)) << p.dump();
}

// Key 8: the finished run's screen and report, then a key.
void visit_summary(e2e::PtyProcess& p, const e2e::TempDir& dir, Outputs& out) {
  ASSERT_TRUE(press_and_settle_on(p, "8", kSummaryClosing)) << p.dump();
  out["summary.screen"] = screen_file(p);
  out["SUMM_LLA.CSV"] = dir.read_file("SUMM_LLA.CSV").value_or("");
  ASSERT_TRUE(press_and_settle_on(p, "x", kMenuLast)) << p.dump();
}

// Key 9: every PRN in one visit, then an empty answer.
void visit_export(e2e::PtyProcess& p, const e2e::TempDir& dir, const std::vector<int>& prns,
                  Outputs& out) {
  ASSERT_TRUE(press_and_settle_on(p, "9", kPrnPrompt)) << p.dump();
  for (int prn : prns) {
    ASSERT_TRUE(press_and_settle_on(p, std::to_string(prn) + "\r", kPrnPrompt))
        << "PRN " << prn << "\n"
        << p.dump();
  }
  out["xyz.screen"] = screen_file(p);
  out["DIFF_XYZ.CSV"] = dir.read_file("DIFF_XYZ.CSV").value_or("");
  ASSERT_TRUE(press_and_settle_on(p, "\r", kMenuLast)) << p.dump();
}

class GoldenE2e : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenE2e, OutputsMatchTheExpectedFiles) {
  std::string error;
  const std::optional<GoldenCase> read = read_case(GetParam(), error);
  ASSERT_TRUE(read) << error;
  const GoldenCase& c = *read;

  e2e::TempDir dir;
  for (const Input& input : c.inputs) {
    const std::string path = source_path(c, input);
    ASSERT_TRUE(dir.copy_in(path, input.name)) << "case " << c.name << ": cannot copy " << path;
  }
  FrozenClock clock(c.clock);
  e2e::RunOptions options;
  clock.apply(options);
  Outputs produced;

  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(back_at_menu(p, 0)) << p.dump();
  produced["menu.screen"] = screen_file(p);
  if (c.wants('7')) {
    ASSERT_NO_FATAL_FAILURE(visit_listing(p, produced));
  }
  // Keys 2 and 3 before key 1, whose visit moves the clock on.
  if (c.wants('2')) {
    ASSERT_NO_FATAL_FAILURE(visit_sky_plot(p, clock, produced));
  }
  if (c.wants('3')) {
    ASSERT_NO_FATAL_FAILURE(visit_plan(p, dir, produced));
  }
  if (c.wants('1')) {
    ASSERT_NO_FATAL_FAILURE(visit_display(p, clock, produced));
  }
  if (c.wants('8')) {
    ASSERT_NO_FATAL_FAILURE(visit_summary(p, dir, produced));
  }
  if (c.wants('9')) {
    ASSERT_NO_FATAL_FAILURE(visit_export(p, dir, c.prns, produced));
  }

  p.send("\x1b");
  const e2e::ExitStatus status = p.wait_for_exit(wait_long());
  ASSERT_TRUE(status.finished && status.exited && status.code == 0) << status.describe() << "\n"
                                                                    << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();

  compare_outputs(c, produced);
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenE2e, ::testing::ValuesIn(case_names()), test_name);

// Every case file reads cleanly, even those whose data is absent here.
TEST(GoldenCases, EveryCaseFileIsWellFormed) {
  const std::vector<std::string> names = case_names();
  EXPECT_FALSE(names.empty()) << "no case folders with a " << kCaseFile << " in " << kGoldenDir;
  for (const std::string& name : names) {
    std::string error;
    EXPECT_TRUE(read_case(name, error)) << error;
  }
}

}  // namespace
