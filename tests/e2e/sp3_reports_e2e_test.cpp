// Menu keys 8 and 9 of the real program in a pseudo-terminal: the reports
// written from the example set and from a real pair, a key that stops the
// summary, and the ways a report ends the program. Signals during the
// reports are in the Faults tables (faults_e2e_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/held_sp3.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::kFatalPrompt;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::lines_of;
using e2e::Millis;

const std::string kExamples = GPSALM_EXAMPLES_DIR;
const std::string kData = GPSALM_DATA_DIR;

// Rows of SUMM_LLA.CSV: the lines that begin with a blank.
std::vector<std::string> summary_rows(const e2e::TempDir& dir) {
  std::vector<std::string> rows;
  for (const std::string& line : lines_of(dir.read_file("SUMM_LLA.CSV").value_or(""))) {
    if (!line.empty() && line[0] == ' ') rows.push_back(line);
  }
  return rows;
}

// A row is complete when it holds its 13 fields, the last one to its digits.
bool complete_row(const std::string& row) {
  return std::count(row.begin(), row.end(), ',') == 12 && row.size() > 2 &&
         row.compare(row.size() - 3, 1, ".") == 0;
}

// The example set in a fresh directory, with the clock on the example day when
// libfaketime is there (its almanac week resolves with any clock from 2019 to
// 2028, so the real clock does as well).
struct ExampleRun {
  e2e::TempDir dir;
  e2e::RunOptions options;
  bool ready = false;

  ExampleRun() {
    ready = e2e::write_example_set(dir);
    options = e2e::example_clock();
  }
};

TEST(Sp3ReportsE2e, Key8WritesTheSummaryAndReturnsToTheMenu) {
  ExampleRun run;
  ASSERT_TRUE(run.ready);
  e2e::PtyProcess p(run.dir, run.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "8", kSummaryClosing)) << p.dump();
  std::string shown = p.transcript().substr(from);
  EXPECT_NE(shown.find("Write to file full summary of LLA diff (SP3 - Almanac) for all SV's"),
            std::string::npos);
  EXPECT_NE(shown.find("Data will be appended to the file SUMM_LLA.CSV"), std::string::npos);
  EXPECT_NE(shown.find(std::string(31, '*')), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Threshold"), std::string::npos) << shown;

  std::vector<std::string> lines = lines_of(run.dir.read_file("SUMM_LLA.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 6u + 31u);
  EXPECT_EQ(lines[0],
            "SP3 - Almanac Position difference in Sub Satellite LLA (Latitude:Longitude:Altitude)");
  EXPECT_EQ(lines[2], "96 x 15 min samples per satellite");
  for (size_t i = 6; i < lines.size(); ++i) EXPECT_TRUE(complete_row(lines[i])) << lines[i];

  ASSERT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(Sp3ReportsE2e, Key9RefusesABadAnswerExportsAndReturnsOnAnEmptyAnswer) {
  ExampleRun run;
  ASSERT_TRUE(run.ready);
  e2e::PtyProcess p(run.dir, run.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  int bells = p.bell_count();
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "abc\r", "Not Valid PRN !, please try again")) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(p.bell_count(), bells + 1);

  from = p.mark();
  ASSERT_TRUE(e2e::press(p, "7\r", " 96 lines saved")) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  std::vector<std::string> lines = lines_of(run.dir.read_file("DIFF_XYZ.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 3u + 96u);
  EXPECT_EQ(lines[0], "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 7");
  EXPECT_EQ(lines[2], "Date,X diff,Y diff,Z diff");
  EXPECT_EQ(lines[3].substr(0, 25), "Thu Dec 24 00:00:00 2026,");

  ASSERT_TRUE(e2e::press(p, "\r", kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(Sp3ReportsE2e, CtrlDAtThePromptIsAnEmptyAnswerNotTheEndOfInput) {
  ExampleRun run;
  ASSERT_TRUE(run.ready);
  e2e::PtyProcess p(run.dir, run.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "\x04", kMenuLine)) << p.dump();
  EXPECT_FALSE(run.dir.exists("DIFF_XYZ.CSV"));
  // The keyboard still works: a key redraws, ESC quits.
  ASSERT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump();
  EXPECT_TRUE(p.running());
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(Sp3ReportsE2e, RealPairGivesNarrowWidthsForEverySatellite) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.copy_in(kData + "/yuma_w2379_toa147456.txt", "ALMANAC.TXT"));
  ASSERT_TRUE(dir.copy_in(kData + "/sp3d_cod_mgex_w2379_day1_20250811.sp3", "sp3.txt"));
  ASSERT_TRUE(dir.copy_in(kExamples + "/SITE.TXT"));
  e2e::RunOptions options;
  options.fake_time = "2025-08-12 12:00:00";
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "8", kSummaryClosing)) << p.dump();
  std::vector<std::string> rows = summary_rows(dir);
  ASSERT_EQ(rows.size(), 31u);  // every GPS satellite of the almanac; other systems passed over
  for (const std::string& row : rows) {
    std::vector<double> values;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');) values.push_back(std::stod(field));
    ASSERT_EQ(values.size(), 13u) << row;
    EXPECT_LT(values[4], 0.09 * 60.0) << row;  // latitude width, minutes of arc
    EXPECT_LT(values[8], 0.09 * 60.0) << row;  // longitude width
  }
  p.send("x");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// A key pressed while the summary runs: the run stops without its closing
// lines and the menu comes back; SUMM_LLA.CSV holds after the full run's block
// only whole lines of that block, in its order. The key comes while the
// program waits for the rest of sp3.txt (a FIFO held half-way).
TEST(Sp3ReportsE2e, KeyDuringTheSummaryStopsItWithWholeRows) {
  ExampleRun run;
  ASSERT_TRUE(run.ready);
  std::unique_ptr<e2e::HeldFifo> sp3;  // outlives the program
  e2e::PtyProcess p(run.dir, run.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "8", kSummaryClosing)) << p.dump();
  const std::string full = run.dir.read_file("SUMM_LLA.CSV").value_or("");
  ASSERT_FALSE(full.empty());

  sp3 = e2e::hold_example_sp3(run.dir);
  ASSERT_TRUE(e2e::press(p, "x", kMenuLine)) << p.dump();
  size_t from = p.mark();
  p.send("8");
  ASSERT_TRUE(e2e::wait_for_hold(p, *sp3)) << p.dump();
  p.send("x");
  ASSERT_TRUE(p.wait_until([&] { return p.unread_input() > 0; }, "the key typed"));
  sp3->release();

  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(p.transcript().find(kSummaryClosing, from), std::string::npos) << p.dump();
  EXPECT_TRUE(p.running());
  const std::string text = run.dir.read_file("SUMM_LLA.CSV").value_or("");
  ASSERT_EQ(text.compare(0, full.size(), full), 0) << "the full run's lines changed";
  EXPECT_TRUE(e2e::whole_lines_of(full, text.substr(full.size()), 6));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(Sp3ReportsE2e, MissingSp3FileEndsOnTheFatalScreen) {
  for (const char* key : {"8", "9"}) {
    SCOPED_TRACE(key);
    ExampleRun run;
    ASSERT_TRUE(run.ready);
    std::filesystem::remove(run.dir.file_path("sp3.txt"));
    e2e::PtyProcess p(run.dir, run.options);
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    p.send(key);
    ASSERT_TRUE(p.wait_for_text(kFatalPrompt)) << p.dump();
    EXPECT_NE(p.screen_text().find("Fatal Error Detected"), std::string::npos) << p.dump();
    EXPECT_NE(p.screen_text().find("< sp3.txt > File Not Found, Please see < _README_.TXT >"),
              std::string::npos)
        << p.dump();
    p.send("x");
    e2e::ExitStatus s = p.wait_for_exit();
    EXPECT_TRUE(s.finished && s.exited && s.code == 1) << s.describe();
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
}

TEST(Sp3ReportsE2e, ReportFileThatCannotBeOpenedOrWrittenEndsWithCode1) {
  const struct {
    const char* name;
    const char* keys;  // the menu key, then the answer for key 9
    const char* file;
    bool full_disk;  // the file is /dev/full rather than a directory
    const char* message;
  } cases[] = {
      {"summary, directory", "8", "SUMM_LLA.CSV", false,
       "Could not open SUMM_LLA.CSV, aborting program"},
      {"summary, full disk", "8", "SUMM_LLA.CSV", true,
       "Could not write SUMM_LLA.CSV, aborting program"},
      {"export, directory", "9", "DIFF_XYZ.CSV", false,
       "Could not open DIFF_XYZ.CSV, aborting program"},
      {"export, full disk", "9", "DIFF_XYZ.CSV", true,
       "Could not write DIFF_XYZ.CSV, aborting program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExampleRun run;
    ASSERT_TRUE(run.ready);
    const std::string path = run.dir.file_path(c.file);
    if (c.full_disk) {
      std::filesystem::create_symlink("/dev/full", path);
    } else {
      std::filesystem::create_directory(path);
    }
    e2e::PtyProcess p(run.dir, run.options);
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    p.send(c.keys);
    if (c.keys[0] == '9') {
      ASSERT_TRUE(p.wait_for_output(kPrnPrompt)) << p.dump();
      p.send("7\r");
    }
    e2e::ExitStatus s = p.wait_for_exit();
    EXPECT_TRUE(s.finished && s.exited && s.code == 1) << s.describe() << p.dump();
    EXPECT_NE(p.transcript().find(c.message), std::string::npos) << p.dump();
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
}

}  // namespace
