// Bad lines in a real SP3 file, through the real program: a position set to
// zeros or left out skips that epoch for that satellite only (summary, xyz
// and key 9 on the screen); an epoch line whose date is not a real one is not
// an epoch, and an epoch written twice is read once, each named once with its
// line number (summary, xyz and accuracy).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::lines_of;
using e2e::TempDir;

const std::string kData = GPSALM_DATA_DIR;
const std::string kExamples = GPSALM_EXAMPLES_DIR;
constexpr const char* kAlmanac = "yuma_w2379_toa147456.txt";
constexpr const char* kSp3 = "sp3c_igs_w2379_day1_20250811.sp3";
// The epoch the variants change (10:00, mid-file), and the line it is on.
constexpr int kBadEpoch = 40;
constexpr const char* kBadEpochLine = "line 1303";

// The real file with each line of epoch kBadEpoch given to `edit` (its
// replacement; "" drops the line).
template <typename Edit>
std::string edit_bad_epoch(Edit edit) {
  std::istringstream in(read_text(kData + "/" + kSp3));
  std::string out;
  int epoch = -1;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '*') ++epoch;
    const std::string kept = epoch == kBadEpoch && line != "EOF" ? edit(line) : line;
    if (!kept.empty()) out += kept + "\n";
  }
  return out;
}

std::string clean_sp3() {
  return edit_bad_epoch([](const std::string& line) { return line; });
}
std::string zero_position() {
  return edit_bad_epoch([](const std::string& line) {
    if (line.rfind("PG05", 0) != 0) return line;
    return "PG05      0.000000      0.000000      0.000000" + line.substr(46);
  });
}
std::string position_left_out() {
  return edit_bad_epoch(
      [](const std::string& line) { return line.rfind("PG05", 0) == 0 ? std::string() : line; });
}
std::string epoch_left_out() {
  return edit_bad_epoch([](const std::string&) { return std::string(); });
}
std::string month_13() {
  return edit_bad_epoch([](const std::string& line) {
    return line[0] == '*' ? "*  2025 13 11 10  0  0.00000000" : line;
  });
}
std::string epoch_twice() {
  std::string block;
  edit_bad_epoch([&](const std::string& line) {
    block += line + "\n";
    return line;
  });
  const std::string clean = clean_sp3();
  const size_t at = clean.find(block);
  return clean.substr(0, at) + block + clean.substr(at);
}

// A folder with the real almanac, the example site and `sp3` as sp3.txt.
bool write_inputs(const TempDir& dir, const std::string& sp3) {
  return dir.copy_in(kData + "/" + kAlmanac, "ALMANAC.TXT") &&
         dir.copy_in(kExamples + "/SITE.TXT") && dir.write_file("sp3.txt", sp3);
}

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args) {
  CommandOptions options;
  options.args = std::move(args);
  return e2e::run_command(dir.path(), options);
}

// What the two commands write for `sp3`: the reports and standard error.
struct Reports {
  std::vector<std::string> summary;  // SUMM_LLA.CSV's lines
  std::vector<std::string> xyz;      // DIFF_XYZ.CSV's lines, PRN 5
  std::string summary_err;
  std::string xyz_err;
  std::string xyz_out;
};
Reports run_commands(const std::string& sp3) {
  TempDir dir;
  Reports reports;
  EXPECT_TRUE(write_inputs(dir, sp3));
  const CommandResult summary = gpsalm(dir, {"summary"});
  EXPECT_TRUE(summary.exited && summary.code == 0) << summary.describe();
  const CommandResult xyz = gpsalm(dir, {"xyz", "5"});
  EXPECT_TRUE(xyz.exited && xyz.code == 0) << xyz.describe();
  reports.summary = lines_of(dir.read_file("SUMM_LLA.CSV").value_or(""));
  reports.xyz = lines_of(dir.read_file("DIFF_XYZ.CSV").value_or(""));
  reports.summary_err = summary.err;
  reports.xyz_err = xyz.err;
  reports.xyz_out = xyz.out;
  return reports;
}

// The lines of `err` that are not the almanac reader's two notes.
std::vector<std::string> warnings_in(const std::string& err) {
  std::vector<std::string> warnings;
  for (const std::string& line : lines_of(err)) {
    if (line.find("translates to week") == std::string::npos &&
        line.find("End of ALMANAC file") == std::string::npos) {
      warnings.push_back(line);
    }
  }
  return warnings;
}

// ---------------------------------------------------------------- one position line

TEST(Sp3BadLinesE2e, APositionSetToZerosOrLeftOutSkipsThatEpochForThatSatelliteOnly) {
  const Reports clean = run_commands(clean_sp3());
  const Reports without_epoch = run_commands(epoch_left_out());
  ASSERT_EQ(clean.xyz.size(), 3u + 96u);
  ASSERT_EQ(clean.summary.size(), 6u + 31u);
  EXPECT_EQ(warnings_in(clean.summary_err), std::vector<std::string>{});
  const size_t row5 = 6 + 4;
  ASSERT_EQ(clean.summary[row5].substr(0, 4), "  5,");
  std::vector<std::string> xyz_rows = clean.xyz;
  xyz_rows.erase(xyz_rows.begin() + 3 + kBadEpoch);

  const struct {
    const char* name;
    std::string sp3;
    const char* warning;
  } cases[] = {
      {"zeros", zero_position(),
       "WARNING  --  PRN 5: 95 of 96 epochs used, 1 without valid data in SP3 file skipped"},
      {"left out", position_left_out(),
       "WARNING  --  PRN 5: 95 of 96 epochs used, 1 not in SP3 file skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reports bad = run_commands(c.sp3);
    // Key 9: 95 rows, each the clean file's row of its epoch.
    EXPECT_EQ(bad.xyz, xyz_rows);
    EXPECT_EQ(bad.xyz_out, " 95 lines saved\n");
    EXPECT_EQ(warnings_in(bad.xyz_err), std::vector<std::string>{c.warning});
    // Key 8: PRN 5's row as without that epoch, everything else as clean
    // (the header's count is PRN 1's, 96).
    ASSERT_EQ(bad.summary.size(), clean.summary.size());
    for (size_t i = 0; i < bad.summary.size(); ++i) {
      EXPECT_EQ(bad.summary[i], i == row5 ? without_epoch.summary[i] : clean.summary[i])
          << "line " << i;
    }
    EXPECT_NE(bad.summary[row5], clean.summary[row5]);
    EXPECT_EQ(warnings_in(bad.summary_err), std::vector<std::string>{c.warning});
  }
}

TEST(Sp3BadLinesE2e, KeyNineOnTheScreenSaysHowManyEpochsItUsed) {
  TempDir dir;
  ASSERT_TRUE(write_inputs(dir, zero_position()));
  e2e::RunOptions options;
  options.fake_time = "2025-08-11 12:00:00";
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  const int bells = p.bell_count();
  const size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "5\r", " 95 lines saved")) << p.dump();
  EXPECT_EQ(
      p.count_in_output(
          "WARNING  --  PRN 5: 95 of 96 epochs used, 1 without valid data in SP3 file skipped",
          from),
      1u)
      << p.dump();
  EXPECT_EQ(p.bell_count(), bells + 1);
  ASSERT_TRUE(e2e::press(p, "\r", kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
  EXPECT_EQ(lines_of(dir.read_file("DIFF_XYZ.CSV").value_or("")).size(), 3u + 95u);
}

// ---------------------------------------------------------------- epoch lines

TEST(Sp3BadLinesE2e, AnEpochLineOfNoRealDateIsNotComparedAndIsNamedOnce) {
  const std::string warning = std::string("WARNING  --  sp3.txt ") + kBadEpochLine +
                              ": '*  2025 13 11 10  0  0.00000000' is not a real date and time "
                              "(epoch skipped)";
  const Reports clean = run_commands(clean_sp3());
  const Reports without_epoch = run_commands(epoch_left_out());
  const Reports bad = run_commands(month_13());
  // Before: compared as 2026-01-11, 19,500 km off, every satellite over the
  // thresholds. Now: the reports of the file without that epoch.
  EXPECT_EQ(bad.summary, without_epoch.summary);
  EXPECT_EQ(bad.summary[2], "95 x 15 min samples per satellite");
  EXPECT_EQ(bad.xyz, without_epoch.xyz);
  EXPECT_EQ(bad.xyz.size(), clean.xyz.size() - 1);
  EXPECT_EQ(warnings_in(bad.summary_err), std::vector<std::string>{warning});
  EXPECT_EQ(warnings_in(bad.xyz_err), std::vector<std::string>{warning});
}

TEST(Sp3BadLinesE2e, AnEpochWrittenTwiceIsReadOnceWithANote) {
  const std::string note =
      "NOTE  --  sp3.txt line 1335: '*  2025  8 11 10  0  0.00000000' "
      "repeats the epoch before it (read once)";
  const Reports clean = run_commands(clean_sp3());
  const Reports twice = run_commands(epoch_twice());
  // Before: 97 rows from 96 epochs, with no word.
  EXPECT_EQ(twice.summary, clean.summary);
  EXPECT_EQ(twice.xyz, clean.xyz);
  EXPECT_EQ(twice.xyz_out, " 96 lines saved\n");
  EXPECT_EQ(warnings_in(twice.summary_err), std::vector<std::string>{note});
  EXPECT_EQ(warnings_in(twice.xyz_err), std::vector<std::string>{note});
}

TEST(Sp3BadLinesE2e, TheAccuracyCommandNamesTheEpochLinesItPassesOver) {
  TempDir dir;
  ASSERT_TRUE(dir.copy_in(kData + "/" + kAlmanac));
  ASSERT_TRUE(dir.write_file("clean.sp3", clean_sp3()));
  ASSERT_TRUE(dir.write_file("month13.sp3", month_13()));
  ASSERT_TRUE(dir.write_file("twice.sp3", epoch_twice()));
  const auto accuracy = [&](const char* sp3) {
    CommandOptions options;
    options.args = {"accuracy", kAlmanac, sp3};
    return e2e::run_command(dir.path(), options);
  };
  const CommandResult clean = accuracy("clean.sp3");
  ASSERT_TRUE(clean.exited && clean.code == 0) << clean.describe();
  EXPECT_EQ(clean.err, "");

  const CommandResult month13 = accuracy("month13.sp3");
  EXPECT_TRUE(month13.exited && month13.code == 0) << month13.describe();
  EXPECT_EQ(month13.err, std::string("gpsalm: month13.sp3: ") + kBadEpochLine +
                             ": '*  2025 13 11 10  0  0.00000000' is not a real date and time "
                             "(epoch skipped)\n");
  // 31 satellites with a sample fewer each.
  EXPECT_NE(month13.out, clean.out);

  const CommandResult twice = accuracy("twice.sp3");
  EXPECT_TRUE(twice.exited && twice.code == 0) << twice.describe();
  EXPECT_EQ(twice.err,
            "gpsalm: twice.sp3: line 1335: '*  2025  8 11 10  0  0.00000000' "
            "repeats the epoch before it (read once)\n");
  // Read once, the same samples: the same table and chart, the file's name aside.
  std::string expected = clean.out;
  for (size_t at = expected.find("clean.sp3"); at != std::string::npos;
       at = expected.find("clean.sp3", at)) {
    expected.replace(at, 9, "twice.sp3");
  }
  EXPECT_EQ(twice.out, expected);
}

}  // namespace
