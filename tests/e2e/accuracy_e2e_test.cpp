// gpsalm accuracy as a script runs it: files by relative names under -C, the
// files it skips, no pair, --rows appended, -j 1 against -j 8, the merge of
// the histogram files of two halves against the whole run, the lock of the
// report files, bad options; and the golden file of the whole of tests/data
// run as one archive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/pty_harness.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

namespace fs = std::filesystem;
using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::lines_of;
using e2e::TempDir;

const std::string kData = GPSALM_DATA_DIR;
const std::string kGolden = std::string(GPSALM_SOURCE_DIR) + "/tests/golden/accuracy";
constexpr const char* kRowsHeader =
    "almanac,sp3,prn,health,toa_week,toa_seconds,age_first_days,age_last_days,samples,"
    "median_3d_km,rms_3d_km,max_3d_km,radial_mean_km,radial_rms_km,along_rms_km,cross_rms_km";
constexpr const char* kWrongEra = "Not the same 1024-week era";

CommandResult accuracy(const std::string& cwd, std::vector<std::string> args) {
  CommandOptions options;
  options.args = {"accuracy"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  return e2e::run_command(cwd, options);
}

// The almanacs and SP3 files of tests/data, by name, sorted (SOURCES.md left out).
std::vector<std::string> data_files(const char* ending) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kData)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ending) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pair A: the almanac of 2025-08-11 and the IGS orbits of that day.
const std::vector<std::string> kPairA = {"yuma_w2379_toa147456.txt",
                                         "sp3c_igs_w2379_day1_20250811.sp3"};

// A folder with copies of `names` from tests/data.
void copy_data(const TempDir& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) ASSERT_TRUE(dir.copy_in(kData + "/" + name)) << name;
}

// The part of a run's output that a merge gives: all but the outliers.
std::string without_outliers(const std::string& out) {
  return out.substr(0, out.find("Outliers:"));
}

TEST(AccuracyE2e, TakesEveryRelativeNameInTheFolderOfC) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file_path("archive").c_str(), 0755), 0);
  for (const std::string& name : kPairA) {
    ASSERT_TRUE(dir.copy_in(kData + "/" + name, "archive/" + name));
  }
  // Run from elsewhere: inputs and --rows are taken in archive/.
  TempDir elsewhere;
  const CommandResult r = accuracy(elsewhere.path(), {"-C", dir.file_path("archive"), "--rows",
                                                      "rows.csv", kPairA[0], kPairA[1]});
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("[0, 1)"), std::string::npos) << r.out;
  EXPECT_TRUE(dir.exists("archive/rows.csv"));
  EXPECT_EQ(elsewhere.list_files(), std::vector<std::string>{});
  EXPECT_EQ(r.out.find_first_of("\x1b\a\r"), std::string::npos);
}

TEST(AccuracyE2e, RowsAreAppendedWithTheirHeaderOnlyWhenTheFileIsNew) {
  TempDir dir;
  copy_data(dir, kPairA);
  const std::vector<std::string> args = {"--rows", "rows.csv", kPairA[0], kPairA[1]};
  ASSERT_EQ(accuracy(dir.path(), args).code, 0);
  const std::string first = *dir.read_file("rows.csv");
  ASSERT_EQ(accuracy(dir.path(), args).code, 0);
  const std::vector<std::string> lines = lines_of(*dir.read_file("rows.csv"));
  // A header and a row per PRN of the almanac (31), twice the rows.
  ASSERT_EQ(lines.size(), 1u + 2 * 31);
  EXPECT_EQ(lines[0], kRowsHeader);
  EXPECT_EQ(*dir.read_file("rows.csv"), first + first.substr(first.find('\n') + 1));
  EXPECT_EQ(lines[1].rfind(
                "yuma_w2379_toa147456.txt,sp3c_igs_w2379_day1_20250811.sp3,1,0,2379,147456,", 0),
            0u)
      << lines[1];
}

TEST(AccuracyE2e, AFileThatIsNeitherIsNamedAndSkippedWithExitCodeOne) {
  TempDir dir;
  copy_data(dir, kPairA);
  ASSERT_TRUE(dir.write_file("notes.txt", "Almanacs mention ID: in passing.\n"));
  const CommandResult r = accuracy(dir.path(), {kPairA[0], "notes.txt", "missing.sp3", kPairA[1]});
  EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
  EXPECT_EQ(lines_of(r.err),
            (std::vector<std::string>{
                "gpsalm: notes.txt: neither a YUMA or SEM almanac nor an SP3 file (skipped)",
                "gpsalm: missing.sp3: cannot be read (skipped)"}));
  // The pair is compared all the same.
  EXPECT_NE(r.out.find("[0, 1)"), std::string::npos) << r.out;
}

TEST(AccuracyE2e, NoPairLeftSaysSoWithExitCodeOne) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> options;
    // clang-format off
  } cases[] = {
      {"an almanac of 2025 and the orbits of 1992",
       {"yuma_w2379_toa147456.txt", "sp3_noversion_sio_w649_19920615.sp3"}, {}},
      {"38 days apart with --max-age 30",
       {"yuma_w2379_toa147456.txt", "sp3a_nga_w2373_day5_20250704.sp3"}, {"--max-age", "30"}},
      {"no SP3 file", {"yuma_w2379_toa147456.txt"}, {}},
      {"no almanac", {"sp3c_igs_w2379_day1_20250811.sp3"}, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copy_data(dir, c.files);
    const CommandResult r = accuracy(dir.path(), joined(c.options, c.files));
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("gpsalm: no pair: ", 0), 0u) << r.err;
  }
}

TEST(AccuracyE2e, AJobWithoutAPairStillLeavesAHistogramBlockForTheMerge) {
  TempDir dir;
  copy_data(dir, {kPairA[0], kPairA[1], "sp3_noversion_sio_w649_19920615.sp3"});
  EXPECT_EQ(accuracy(dir.path(),
                     {"--histograms", "1992.csv", kPairA[0], "sp3_noversion_sio_w649_19920615.sp3"})
                .code,
            1);
  ASSERT_EQ(accuracy(dir.path(), joined({"--histograms", "2025.csv"}, kPairA)).code, 0);
  const CommandResult merged = accuracy(dir.path(), {"--merge", "1992.csv", "2025.csv"});
  EXPECT_TRUE(merged.exited && merged.code == 0) << merged.describe();
  EXPECT_EQ(merged.out, without_outliers(accuracy(dir.path(), kPairA).out));
}

TEST(AccuracyE2e, OneThreadAndEightGiveTheSameBytes) {
  const std::vector<std::string> files = joined(data_files(".txt"), data_files(".sp3"));
  TempDir one, eight;
  const CommandResult r1 =
      accuracy(kData, joined({"-j", "1", "--rows", one.file_path("rows.csv")}, files));
  const CommandResult r8 =
      accuracy(kData, joined({"-j", "8", "--rows", eight.file_path("rows.csv")}, files));
  EXPECT_EQ(r1.code, 1) << r1.describe();  // the truncated almanac is skipped
  EXPECT_EQ(r8.code, 1) << r8.describe();
  EXPECT_EQ(r1.out, r8.out);
  EXPECT_EQ(r1.err, r8.err);
  EXPECT_EQ(*one.read_file("rows.csv"), *eight.read_file("rows.csv"));
  EXPECT_GT(lines_of(*one.read_file("rows.csv")).size(), 300u);
}

TEST(AccuracyE2e, TheMergeOfTwoHalvesGivesTheWholeRunsTableListAndChart) {
  TempDir dir;
  const std::vector<std::string> almanacs = data_files(".txt");
  const std::vector<std::string> sp3 = data_files(".sp3");
  const std::vector<std::string> first(sp3.begin(), sp3.begin() + 4);
  const std::vector<std::string> second(sp3.begin() + 4, sp3.end());
  const CommandResult whole = accuracy(kData, joined(almanacs, sp3));
  ASSERT_NE(whole.out.find(kWrongEra), std::string::npos) << whole.out;
  accuracy(kData, joined({"--histograms", dir.file_path("first.csv")}, joined(almanacs, first)));
  // The second half with -j 3, into two files: one run each.
  accuracy(kData, joined({"-j", "3", "--histograms", dir.file_path("second.csv")},
                         joined(almanacs, {second[0], second[1]})));
  accuracy(kData, joined({"--histograms", dir.file_path("second.csv")},
                         joined(almanacs, {second.begin() + 2, second.end()})));
  const CommandResult merged = accuracy(dir.path(), {"--merge", "first.csv", "second.csv"});
  EXPECT_TRUE(merged.exited && merged.code == 0) << merged.describe();
  EXPECT_EQ(merged.out, without_outliers(whole.out));
  // In the other order the table is the same; the wrong-era list follows the files.
  const CommandResult backwards = accuracy(dir.path(), {"--merge", "second.csv", "first.csv"});
  EXPECT_EQ(backwards.out.substr(0, backwards.out.find(kWrongEra)),
            merged.out.substr(0, merged.out.find(kWrongEra)));
}

TEST(AccuracyE2e, MergeWithBinsAddsUpTheFilesBinsIntoCoarserOnes) {
  TempDir dir;
  copy_data(dir, {"yuma_w2379_toa147456.txt", "yuma_w2379_toa319488.txt",
                  "sp3c_igs_w2379_day1_20250811.sp3"});
  const std::vector<std::string> files = {"yuma_w2379_toa147456.txt", "yuma_w2379_toa319488.txt",
                                          "sp3c_igs_w2379_day1_20250811.sp3"};
  const CommandResult direct = accuracy(dir.path(), joined({"--bins", "-7,0,7"}, files));
  ASSERT_EQ(accuracy(dir.path(), joined({"--histograms", "h.csv"}, files)).code, 0);
  const CommandResult coarse = accuracy(dir.path(), {"--merge", "--bins", "-7,0,7", "h.csv"});
  EXPECT_EQ(coarse.code, 0) << coarse.describe();
  // All but the pair counts: a pair with samples in two of the files' bins
  // would count twice, so they show as '-'.
  std::string expected = without_outliers(direct.out);
  for (const char* pairs : {"     62 ", "     31 "}) {
    expected.replace(expected.find(pairs), 8, "      - ");
  }
  const size_t chart = expected.find("Median (#)");
  expected.insert(chart, "Pairs: not known once the files' bins are added up (-)\n");
  EXPECT_EQ(coarse.out, expected);
  const CommandResult refused = accuracy(dir.path(), {"--merge", "--bins", "-7,0.5,7", "h.csv"});
  EXPECT_EQ(refused.code, 2) << refused.describe();
  EXPECT_EQ(lines_of(refused.err).size(), 1u);
}

TEST(AccuracyE2e, AFileThatIsNoHistogramFileIsSkippedInAMerge) {
  TempDir dir;
  copy_data(dir, kPairA);
  ASSERT_EQ(accuracy(dir.path(), joined({"--histograms", "h.csv"}, kPairA)).code, 0);
  const CommandResult r = accuracy(dir.path(), {"--merge", "h.csv", kPairA[0]});
  EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
  EXPECT_NE(r.out.find("[0, 1)"), std::string::npos);
  ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("gpsalm: " + kPairA[0] + ": not a histogram file", 0), 0u) << r.err;
  const CommandResult none = accuracy(dir.path(), {"--merge", kPairA[0]});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(lines_of(none.err).back(), "gpsalm: no histogram file to merge");
}

TEST(AccuracyE2e, AReportFileInUseByAnotherRunIsWaitedForAndSaidOnce) {
  TempDir dir;
  copy_data(dir, kPairA);
  // Another run holds the lock of rows.csv.
  const int held = ::open(dir.file_path("rows.csv").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  e2e::RunOptions options;
  options.args = joined({"accuracy", "--rows", "rows.csv"}, kPairA);
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text("gpsalm: rows.csv: in use by another run, waiting")) << p.dump();
  EXPECT_EQ(*dir.read_file("rows.csv"), "");
  ASSERT_EQ(write(held, "a row of the other run\n", 23), 23);
  flock(held, LOCK_UN);
  close(held);
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.exited && s.code == 0) << s.describe() << p.dump();
  const std::vector<std::string> lines = lines_of(*dir.read_file("rows.csv"));
  // The file was not new: no header, the other run's row first.
  ASSERT_EQ(lines.size(), 1u + 31);
  EXPECT_EQ(lines[0], "a row of the other run");
}

TEST(AccuracyE2e, ASignalEndsTheWaitForTheLock) {
  TempDir dir;
  copy_data(dir, kPairA);
  const int held = ::open(dir.file_path("h.csv").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  e2e::RunOptions options;
  options.args = joined({"accuracy", "--histograms", "h.csv"}, kPairA);
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text("in use by another run")) << p.dump();
  p.send_signal(SIGTERM);
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && !s.exited && s.signal == SIGTERM) << s.describe();
  close(held);
}

TEST(AccuracyE2e, ABadArgumentIsOneLineWithExitCodeTwo) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{}, "FILE"},
      {{"-j", "0", "a.txt"}, "'0'"},
      {{"-j", "many", "a.txt"}, "'many'"},
      {{"--max-age", "-3", "a.txt"}, "'-3'"},
      {{"--bins", "5,-5", "a.txt"}, "'-5'"},
      {{"--bins", "7", "a.txt"}, "edges"},
      {{"--merge", "-j", "2", "h.csv"}, "-j"},
      {{"--merge", "--rows", "r.csv", "h.csv"}, "--rows"},
      {{"--frob", "a.txt"}, "--frob"},
      {{"-C", "no such folder", "a.txt"}, "no such folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    TempDir dir;
    const CommandResult r = accuracy(dir.path(), c.args);
    EXPECT_TRUE(r.exited && r.code == 2) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.describe();
    EXPECT_EQ(r.err.rfind("gpsalm: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(dir.list_files(), std::vector<std::string>{});
  }
}

// The golden file: the whole of tests/data as one archive, the table, the
// wrong-era list, the chart and the outliers as they stand. Rewritten with
// GPSALM_UPDATE_GOLDEN=1, as the other golden files.
TEST(AccuracyE2e, TheWholeOfTestsDataAsOneArchiveMatchesItsGoldenFile) {
  const std::vector<std::string> files = joined(data_files(".txt"), data_files(".sp3"));
  const CommandResult r = accuracy(kData, files);
  EXPECT_TRUE(r.exited && r.code == 1) << r.describe();  // the truncated almanac
  EXPECT_EQ(lines_of(r.err),
            std::vector<std::string>{"gpsalm: yuma_w2063_truncated_lastrecord.txt: NO < Right "
                                     "Ascen at > keyword found for PRN 32 ... (skipped)"});
  const std::string golden = kGolden + "/tests_data.out";
  const char* update = std::getenv("GPSALM_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    write_text(golden, r.out);
    std::printf("wrote %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "no " << golden
                                  << "; GPSALM_UPDATE_GOLDEN=1 writes it (then read it)";
  EXPECT_EQ(r.out, read_text(golden));
  // What the issue names: the 2019 almanac against the orbits of 2000.
  EXPECT_NE(r.out.find("  yuma_w2063_toa319488.txt with sp3a_igs_w1043_day4_20000106.sp3: median "
                       "41389 km"),
            std::string::npos);
  // 2019 orbits against the almanac of January 2020: 358 days before its toa.
  EXPECT_NE(r.out.find("[-400, -240)"), std::string::npos);
  // The table and the chart fit 80 columns (the lists name files).
  const std::string table = r.out.substr(0, r.out.find(kWrongEra));
  const size_t chart = r.out.find("Median (#)");
  const std::string chart_text = r.out.substr(chart, r.out.find("Outliers:") - chart);
  EXPECT_EQ(lines_of(chart_text).size(), 19u);
  for (const std::string& line : lines_of(table + chart_text)) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
