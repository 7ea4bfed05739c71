// Keys 8 and 9 of the real program in a pseudo-terminal, for what reading
// sp3.txt once changed and what the SP3 side of the reports now says:
//   - a key or a signal while key 8 reads the file, which is a FIFO the test
//     holds at fixed points so the program is caught mid-file every time;
//   - key 9's rows on disk before the program waits for more of the file;
//   - a file with no epoch line the program can read, for both keys;
//   - an almanac record that gives no position named, not the SP3 file;
//   - SUMM_LLA.CSV's third line with the file's own epoch interval;
//   - a decimal-comma locale in the environment: the same screens and files.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::kMenuLast;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::lines_of;
using e2e::Millis;
using e2e::press;
using e2e::read_example;

constexpr const char* kNoEpoch = "WARNING  --  sp3.txt holds no epoch line the program can read...";
constexpr const char* kSp3Blamed = "SP3 May be faulty";

// The example sp3.txt with the positions of PRN 1 and PRN 2 at epoch 10 put
// in the equatorial plane (Z = 0), which the conversion gives up on: those
// two scans end there, the others run to the file's end. (A satellite that
// leaves the file has its scan go on to the end as well.)
std::string example_sp3_failing_two_satellites() {
  const std::string text = read_example("sp3.txt");
  const size_t epoch_10 = e2e::offset_of_line(text, '*', 10);
  const size_t epoch_11 = e2e::offset_of_line(text, '*', 11);
  std::string result = text.substr(0, epoch_10);
  std::istringstream epoch(text.substr(epoch_10, epoch_11 - epoch_10));
  for (std::string line; std::getline(epoch, line);) {
    if (line.rfind("PG01", 0) == 0 || line.rfind("PG02", 0) == 0) {
      std::istringstream fields(line);
      std::string id, x, y;
      fields >> id >> x >> y;
      line = id + "  " + x + "  " + y + "       0.000000    688.000000";
    }
    result += line + "\n";
  }
  return result + text.substr(epoch_11);
}

// A session with its inputs in `dir`: menu, then the keys of a test.
struct Session {
  e2e::TempDir dir;
  e2e::RunOptions options = e2e::example_clock();
};

// Key 8 to its closing prompt and back to the menu; the report it wrote.
std::string full_summary(e2e::PtyProcess& p, const e2e::TempDir& dir) {
  EXPECT_TRUE(press(p, "8", kSummaryClosing));
  EXPECT_TRUE(press(p, "x", kMenuLine));
  return dir.read_file("SUMM_LLA.CSV").value_or("");
}

// ---------------------------------------------------------------- key 8 mid-file

TEST(Sp3OnePassE2e, KeyWhileTheFileIsReadEndsTheRunWithTheFinishedSatellitesRows) {
  // PRN 1 and 2 (the first two of the almanac) end at epoch 10; the others
  // are still reading when the key comes at epoch 48. The writer then lets
  // twelve more epochs through (the program reads on until its next key
  // test) and holds again, never ending the file.
  Session s;
  ASSERT_TRUE(e2e::write_example_set(s.dir));
  const std::string sp3 = example_sp3_failing_two_satellites();
  ASSERT_TRUE(s.dir.write_file("sp3.txt", sp3));
  e2e::PtyProcess p(s.dir, s.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const std::string full = full_summary(p, s.dir);
  const std::vector<std::string> full_lines = lines_of(full);
  ASSERT_EQ(full_lines.size(), 6u + 31u);

  e2e::HeldFifo fifo(s.dir.file_path("sp3.txt"), sp3,
                     {e2e::offset_of_line(sp3, '*', 48), e2e::offset_of_line(sp3, '*', 60)});
  const size_t from = p.mark();
  p.send("8");
  ASSERT_TRUE(e2e::wait_for_hold(p, fifo)) << p.dump();
  p.send("x");
  fifo.release();
  // The writer never goes past epoch 60, so the file never ends: the menu
  // is back because of the key.
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), from)) << p.dump();
  const std::string shown = p.transcript().substr(from);
  EXPECT_EQ(shown.find(kSummaryClosing), std::string::npos) << shown;
  EXPECT_EQ(p.count_in_output("*", from), 2u) << shown;
  EXPECT_EQ(p.count_in_output(kSp3Blamed, from), 2u) << shown;
  // After the full run's block: its header and its first two rows, the same.
  const std::string text = s.dir.read_file("SUMM_LLA.CSV").value_or("");
  ASSERT_EQ(text.compare(0, full.size(), full), 0) << "the full run's lines changed";
  const std::vector<std::string> stopped = lines_of(text.substr(full.size()));
  EXPECT_EQ(stopped, std::vector<std::string>(full_lines.begin(), full_lines.begin() + 8));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

TEST(Sp3OnePassE2e, SignalWhileTheFileIsReadEndsTheProgramLeavingNoPartOfARun) {
  Session s;
  ASSERT_TRUE(e2e::write_example_set(s.dir));
  const std::string sp3 = example_sp3_failing_two_satellites();
  ASSERT_TRUE(s.dir.write_file("SUMM_LLA.CSV", "an earlier run's line\n"));
  e2e::HeldFifo fifo(s.dir.file_path("sp3.txt"), sp3, {e2e::offset_of_line(sp3, '*', 48)});
  e2e::PtyProcess p(s.dir, s.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  p.send("8");
  ASSERT_TRUE(e2e::wait_for_hold(p, fifo)) << p.dump();
  p.send_signal(SIGTERM);
  const e2e::ExitStatus status = p.wait_for_exit();
  EXPECT_TRUE(status.finished && !status.exited && status.signal == SIGTERM) << status.describe();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  // The satellites are reported once the file has been read: none was.
  EXPECT_EQ(s.dir.read_file("SUMM_LLA.CSV").value_or(""), "an earlier run's line\n");
}

// ---------------------------------------------------------------- key 9 mid-file

TEST(Sp3OnePassE2e, ExportRowsAreOnDiskBeforeTheProgramWaitsForMoreOfTheFile) {
  Session s;
  ASSERT_TRUE(e2e::write_example_set(s.dir));
  const std::string sp3 = read_example("sp3.txt");
  e2e::HeldFifo fifo(s.dir.file_path("sp3.txt"), sp3, {e2e::offset_of_line(sp3, '*', 48)});
  e2e::PtyProcess p(s.dir, s.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(press(p, "9", kPrnPrompt));
  p.send("5\r");
  ASSERT_TRUE(e2e::wait_for_hold(p, fifo)) << p.dump();
  // 48 epochs read whole: the header and their 48 rows are in the file.
  const std::vector<std::string> lines = lines_of(s.dir.read_file("DIFF_XYZ.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 3u + 48u);
  EXPECT_EQ(lines[3].substr(0, 25), "Thu Dec 24 00:00:00 2026,");
  EXPECT_EQ(lines[50].substr(0, 25), "Thu Dec 24 11:45:00 2026,");
  const size_t from = p.mark();
  fifo.release();
  ASSERT_TRUE(p.wait_for_output(" 96 lines saved", e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(lines_of(s.dir.read_file("DIFF_XYZ.CSV").value_or("")).size(), 3u + 96u);
  ASSERT_TRUE(press(p, "\r", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- no epoch

TEST(Sp3OnePassE2e, FileWithoutAnEpochTheProgramCanReadIsNamedByBothKeys) {
  const struct {
    const char* name;
    const char* content;  // nullptr: a directory
  } cases[] = {
      {"empty", ""},
      {"garbage", "\x01\x02 not an orbit file\nP05 1 2 3\n*bad\n"},
      {"a directory", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(e2e::write_example_set(s.dir));
    std::filesystem::remove(s.dir.file_path("sp3.txt"));
    if (c.content == nullptr) {
      std::filesystem::create_directory(s.dir.file_path("sp3.txt"));
    } else {
      ASSERT_TRUE(s.dir.write_file("sp3.txt", c.content));
    }
    e2e::PtyProcess p(s.dir, s.options);
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    ASSERT_TRUE(press(p, "8", kSummaryClosing));
    EXPECT_TRUE(p.wait_for_text(kNoEpoch)) << p.dump();
    EXPECT_FALSE(s.dir.exists("SUMM_LLA.CSV"));
    ASSERT_TRUE(press(p, "x", kMenuLine));

    ASSERT_TRUE(press(p, "9", kPrnPrompt));
    const size_t from = p.mark();
    ASSERT_TRUE(press(p, "5\r", kNoEpoch)) << p.dump();
    ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
    EXPECT_EQ(s.dir.read_file("DIFF_XYZ.CSV").value_or(""), "");
    ASSERT_TRUE(press(p, "\r", kMenuLine));
    EXPECT_TRUE(e2e::quit_at_menu(p));
  }
}

// ---------------------------------------------------------------- the almanac's fault

// The example almanac with PRN 1's eccentricity set to `value`.
std::string almanac_with_prn1_eccentricity(const std::string& value) {
  std::string text = read_example("ALMANAC.TXT");
  const size_t line = text.find("Eccentricity:");
  const size_t end = text.find('\n', line);
  text.replace(line, end - line, "Eccentricity:               " + value);
  return text;
}

TEST(Sp3OnePassE2e, AlmanacRecordThatGivesNoPositionIsNamedInsteadOfTheSp3File) {
  Session s;
  ASSERT_TRUE(e2e::write_example_set(s.dir));
  ASSERT_TRUE(s.dir.write_file("ALMANAC.TXT", almanac_with_prn1_eccentricity("1.5")));
  e2e::PtyProcess p(s.dir, s.options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  size_t from = p.mark();
  ASSERT_TRUE(press(p, "8", kSummaryClosing));
  const std::string shown = p.transcript().substr(from);
  EXPECT_EQ(p.count_in_output(
                "Almanac record of PRN 1 cannot be turned into a position (Eccentricity)", from),
            1u)
      << shown;
  EXPECT_EQ(shown.find(kSp3Blamed), std::string::npos) << shown;
  // PRN 1 has no row; the other 30 have theirs, without a header (the run's
  // first satellite gave none).
  const std::vector<std::string> lines = lines_of(s.dir.read_file("SUMM_LLA.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0].substr(0, 4), "  2,");
  ASSERT_TRUE(press(p, "x", kMenuLine));

  // Key 9 names it once and writes the rows as they come out.
  ASSERT_TRUE(press(p, "9", kPrnPrompt));
  from = p.mark();
  ASSERT_TRUE(press(p, "1\r", " 96 lines saved")) << p.dump();
  EXPECT_EQ(p.count_in_output(
                "Almanac record of PRN 1 cannot be turned into a position (Eccentricity)", from),
            1u)
      << p.dump();
  const std::vector<std::string> rows = lines_of(s.dir.read_file("DIFF_XYZ.CSV").value_or(""));
  ASSERT_EQ(rows.size(), 3u + 96u);
  EXPECT_NE(rows[3].find("nan"), std::string::npos) << rows[3];
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(press(p, "\r", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- the interval

// The example sp3.txt with its epochs relabelled `step` seconds apart from
// midnight (the positions stay those of 15-minute epochs; only line 3 of the
// report is checked).
std::string example_sp3_every(int step) {
  const std::string text = read_example("sp3.txt");
  std::string result;
  int index = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*  ", 0) == 0) {
      const int t = index++ * step;
      char epoch[64];
      std::snprintf(epoch, sizeof epoch, "*  2026 12 24 %2d %2d %11.8f", t / 3600, t / 60 % 60,
                    static_cast<double>(t % 60));
      line = epoch;
    }
    result += line + "\n";
  }
  return result;
}

TEST(Sp3OnePassE2e, ReportNamesTheFilesOwnEpochInterval) {
  const struct {
    const char* name;
    int step;  // seconds; 0: the example file as it is
    const char* line3;
  } cases[] = {
      {"15 minutes", 0, "96 x 15 min samples per satellite"},
      {"5 minutes", 300, "5 min samples per satellite"},
      {"30 seconds", 30, "30 s samples per satellite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(e2e::write_example_set(s.dir));
    if (c.step != 0) {
      ASSERT_TRUE(s.dir.write_file("sp3.txt", example_sp3_every(c.step)));
    }
    e2e::PtyProcess p(s.dir, s.options);
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    const std::vector<std::string> lines = lines_of(full_summary(p, s.dir));
    ASSERT_GE(lines.size(), 3u);
    const std::string expected = c.line3;
    EXPECT_EQ(lines[2].substr(lines[2].size() - std::min(lines[2].size(), expected.size())),
              expected);
    EXPECT_TRUE(e2e::quit_at_menu(p));
  }
}

// ---------------------------------------------------------------- the locale

// What a session shows and writes: the menu, key 8's screen and report, key
// 9's screen after an export of PRN 5 and its report.
struct SessionOutput {
  std::string menu, summary, summary_file, export_screen, export_file;
};

SessionOutput run_session(const e2e::RunOptions& options) {
  SessionOutput out;
  e2e::TempDir dir;
  EXPECT_TRUE(e2e::write_example_set(dir));
  e2e::PtyProcess p(dir, options);
  // The menu's last line, then nothing more: the whole screen is drawn.
  EXPECT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  EXPECT_TRUE(p.wait_for_idle()) << p.dump();
  out.menu = p.screen_text();
  EXPECT_TRUE(press(p, "8", kSummaryClosing));
  EXPECT_TRUE(p.wait_for_text(kSummaryClosing)) << p.dump();
  out.summary = p.screen_text();
  out.summary_file = dir.read_file("SUMM_LLA.CSV").value_or("");
  EXPECT_TRUE(press(p, "x", kMenuLine));
  EXPECT_TRUE(press(p, "9", kPrnPrompt));
  const size_t from = p.mark();
  EXPECT_TRUE(press(p, "5\r", " 96 lines saved")) << p.dump();
  EXPECT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(p.wait_for_idle()) << p.dump();
  out.export_screen = p.screen_text();
  out.export_file = dir.read_file("DIFF_XYZ.CSV").value_or("");
  EXPECT_TRUE(press(p, "\r", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
  return out;
}

TEST(Sp3OnePassE2e, DecimalCommaLocaleGivesTheSameScreensAndFiles) {
  // The German locale, made with localedef where the machine has none.
  e2e::TempDir locales;
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + locales.file_path("de_DE.UTF-8") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << "localedef could not make de_DE.UTF-8 (scripts/install-deps installs locales)";
  const SessionOutput plain = run_session(e2e::example_clock());
  e2e::RunOptions german = e2e::example_clock();
  german.env.emplace_back("LOCPATH", locales.path());
  german.env.emplace_back("LC_ALL", "de_DE.UTF-8");
  german.env.emplace_back("LANG", "de_DE.UTF-8");
  const SessionOutput comma = run_session(german);
  EXPECT_NE(plain.menu.find("Site LON: 12.878900"), std::string::npos) << plain.menu;
  EXPECT_EQ(comma.menu, plain.menu);
  EXPECT_EQ(comma.summary, plain.summary);
  EXPECT_EQ(comma.summary_file, plain.summary_file);
  EXPECT_EQ(comma.export_screen, plain.export_screen);
  EXPECT_EQ(comma.export_file, plain.export_file);
  EXPECT_EQ(lines_of(plain.summary_file).size(), 6u + 31u);
  EXPECT_EQ(lines_of(plain.export_file).size(), 3u + 96u);
}

}  // namespace
