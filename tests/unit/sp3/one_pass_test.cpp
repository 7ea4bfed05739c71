// Menu key 8 reads sp3.txt once for every satellite: the same screen and the
// same SUMM_LLA.CSV, byte for byte, as the per-satellite re-reading path it
// replaced (tests/reference), on the golden cases, every real pair and every
// real SP3 file of tests/data, the fixtures, the corpus of tests/corpus/sp3
// and the benchmark set; and what a stop during the pass leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "platform/console.h"
#include "reference/lla_rereading_path.h"
#include "screens/lla_summary_screen.h"
#include "screens/spreadsheet_note.h"
#include "sp3/almanac_warnings.h"
#include "sp3/lla_summary.h"
#include "support/sp3_test_support.h"
#include "support/scripted_platform.h"
#include "support/key_eight_run.h"
#include "support/reader_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = GPSALM_DATA_DIR;
const std::string kFixtures = std::string(GPSALM_FIXTURES_DIR) + "/sp3";
const std::string kCorpus = std::string(GPSALM_CORPUS_DIR) + "/sp3";
const std::string kGolden = std::string(GPSALM_SOURCE_DIR) + "/tests/golden";
const std::string kExamples = GPSALM_EXAMPLES_DIR;

struct Almanac {
  std::string name;
  std::vector<AlmanacRecord> records;
};

// A YUMA file read as the program reads it, with the clock year `pc_year`.
Almanac almanac_file(const std::string& path, int16_t pc_year) {
  Almanac almanac{fs::path(path).filename().string(), {}};
  const AlmanacReading reading = load_almanac_from(path, pc_year);
  EXPECT_FALSE(failed(reading.failure)) << path << ": " << reading.failure.message;
  if (failed(reading.failure)) return almanac;
  almanac.records.assign(reading.table.records, reading.table.records + reading.table.count);
  return almanac;
}

// The satellites the fuzz target and the corpus use.
Almanac corpus_almanac() { return {"PRN 1, 5, 12", fixtures::prn01_week2379_three_satellites()}; }

Almanac awkward_almanac() {
  return {"duplicate, zero, negative and unusable PRNs",
          fixtures::prn01_week2379_awkward_satellites()};
}

class OnePass : public sp3_test::ReportTest {
 protected:
  // Runs key 8 both ways with `almanac` over the file at `sp3` and expects
  // the same failure, screen and report.
  void expect_same_as_rereading(const std::string& sp3, const Almanac& almanac) {
    SCOPED_TRACE(fs::path(sp3).filename().string() + " with " + almanac.name);
    std::error_code ignored;
    fs::remove("sp3.txt", ignored);
    fs::create_symlink(sp3, "sp3.txt");
    set_almanac(almanac.records);
    const KeyEightRun one_pass = run_key_eight([&] { return run_lla_summary(session_); });
    const KeyEightRun rereading =
        run_key_eight([&] { return reference::run_lla_summary_rereading(session_); });
    EXPECT_EQ(one_pass.failure.kind, rereading.failure.kind);
    EXPECT_EQ(one_pass.failure.message, rereading.failure.message);
    EXPECT_EQ(one_pass.screen, rereading.screen);
    EXPECT_EQ(one_pass.report, rereading.report);
    ++compared_;
  }

  int compared_ = 0;
};

std::vector<std::string> files_in(const std::string& folder, const std::string& extension = "") {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (!extension.empty() && entry.path().extension() != extension) continue;
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A golden case's input file of `name` and its clock year, from its case.txt.
struct GoldenInputs {
  std::string almanac;
  std::string sp3;
  int16_t year = 0;
};

GoldenInputs golden_inputs(const std::string& folder) {
  GoldenInputs inputs;
  std::ifstream in(folder + "/case.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word, name, source;
    words >> word;
    if (word == "clock") {
      int year = 0;
      words >> year;
      inputs.year = static_cast<int16_t>(year);
    }
    if (word != "input" || !(words >> name >> source)) continue;
    const size_t slash = source.find('/');
    const std::string root = source.substr(0, slash);
    const std::string rest = source.substr(slash + 1);
    const std::string path = root == "examples" ? kExamples + "/" + rest
                             : root == "data"   ? kData + "/" + rest
                                                : folder + "/" + rest;
    if (name == "ALMANAC.TXT") inputs.almanac = path;
    if (name == "sp3.txt") inputs.sp3 = path;
  }
  return inputs;
}

TEST_F(OnePass, GoldenCasesGiveTheSameScreenAndReport) {
  for (const auto& entry : fs::directory_iterator(kGolden)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "case.txt")) continue;
    const GoldenInputs inputs = golden_inputs(entry.path().string());
    if (inputs.almanac.empty() || inputs.sp3.empty()) continue;
    expect_same_as_rereading(inputs.sp3, almanac_file(inputs.almanac, inputs.year));
  }
  EXPECT_GE(compared_, 2);
}

TEST_F(OnePass, EveryRealFileGivesTheSameScreenAndReport) {
  // The real pairs of the accuracy table, then every SP3 file against a
  // two-satellite almanac and against one whose PRNs no file holds.
  const struct {
    const char* almanac;
    const char* sp3;
    int16_t pc_year;
  } pairs[] = {
      {"yuma_w2379_toa147456.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2025},
      {"yuma_w2379_toa147456.txt", "sp3d_cod_mgex_w2379_day1_20250811.sp3", 2025},
      {"yuma_w2379_toa319488.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2025},
      {"yuma_w2086_toa503808_crlf.txt", "sp3c_igs_w2087_day2_20200107.sp3", 2025},
      {"yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2005},
      {"yuma_w1043_toa589824_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2005},
      {"yuma_w2156_toa061440.txt", "sp3c_grg_w2155_day3_20210428.sp3", 2025},
      {"yuma_w2016_toa405504_crlf.txt", "sp3c_igr_w2035_day4_20190110_zerolines.sp3", 2019},
      {"yuma_w2309_toa589824_noprn01.txt", "sp3a_nga_w2373_day5_20250704.sp3", 2025},
      {"yuma_w1886_toa319488.txt", "sp3_noversion_sio_w649_19920615.sp3", 2016},
  };
  for (const auto& pair : pairs) {
    expect_same_as_rereading(kData + "/" + pair.sp3,
                             almanac_file(kData + "/" + pair.almanac, pair.pc_year));
  }
  const Almanac two = almanac_file(kData + "/yuma_w2156_2sats_noheader.txt", 2021);
  const Almanac qzss = almanac_file(kData + "/yuma_qzss_w2039_4sats_prn193to199.txt", 2019);
  for (const std::string& sp3 : files_in(kData, ".sp3")) {
    expect_same_as_rereading(sp3, two);
    expect_same_as_rereading(sp3, qzss);
  }
}

TEST_F(OnePass, FixturesAndCorpusGiveTheSameScreenAndReport) {
  std::vector<std::string> files = files_in(kFixtures);
  const std::vector<std::string> corpus = files_in(kCorpus);
  files.insert(files.end(), corpus.begin(), corpus.end());
  ASSERT_GT(corpus.size(), 20u);
  for (const std::string& sp3 : files) {
    expect_same_as_rereading(sp3, corpus_almanac());
    expect_same_as_rereading(sp3, awkward_almanac());
  }
}

TEST_F(OnePass, BenchmarkSetAndInputsThatAreNotFilesGiveTheSameScreenAndReport) {
  const std::string command = std::string(GPSALM_MAKE_EXAMPLES) +
                              " --bench-sp3 bench.sp3 --bench-almanac BENCH.TXT >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string here = fs::current_path().string();
  expect_same_as_rereading(here + "/bench.sp3", almanac_file(here + "/BENCH.TXT", 2026));
  // A directory reads as a file without lines.
  fs::create_directory("a_directory");
  expect_same_as_rereading(here + "/a_directory", corpus_almanac());
}

// ---------------------------------------------------------------------------
// A stop during the pass

// The screen's stars and note, as hooks of the run.
void write_star() { stdout_write("*"); }
void write_note() {
  stdout_write("Data will be appended to the file SUMM_LLA.CSV");
  write_spreadsheet_note();
}

struct StoppedRun {
  std::string screen;
  std::string report;
  int16_t satellites_done;
};

// Key 8's run of `table` with a hook that stops it at its `question`-th
// question (the first is asked before sp3.txt is opened).
StoppedRun run_stopping_at(const AlmanacTable& table, int question) {
  std::error_code ignored;
  fs::remove("SUMM_LLA.CSV", ignored);
  scripted_reset();
  int questions = 0;
  const LlaRunHooks hooks{[&] { return ++questions >= question; }, write_star, write_note};
  const LlaSummaryResult result = summarise_almanac(table, hooks, console_note_sink());
  EXPECT_FALSE(failed(result.failure));
  return {scripted_take_output(), sp3_test::read_text("SUMM_LLA.CSV"), result.run.satellites_done};
}

class OnePassStop : public sp3_test::ReportTest {};

TEST_F(OnePassStop, LeavesTheFinishedSatellitesFromTheFirstWithTheirFullRunRows) {
  // Four satellites over 120 epochs (about 600 line pieces, one block, so the
  // hook is asked before the file, at its first block and after every 1024
  // pieces). The scans of PRN 3 and PRN 5 end at epoch 10, where their SP3
  // positions lie in the equatorial plane, which the conversion gives up
  // on; PRN 7 and 9 run to the file's end. (A satellite that leaves the file
  // has its scan go on to the end as well.)
  std::vector<AlmanacRecord> records;
  for (int prn : {3, 5, 7, 9}) records.push_back(sp3_test::test_record(static_cast<int16_t>(prn)));
  set_almanac(records);
  std::string sp3 = sp3_test::make_sp3(120, records, [&](int16_t prn, int i) {
    if ((prn == 3 || prn == 5) && i == 10) {
      const sp3_test::EpochTime t = sp3_test::epoch_time(i);
      const EcefPosition p = sp3_test::almanac_km(sp3_test::test_record(prn), t.hour, t.minute, 0);
      return std::optional<sp3_test::Offset>(sp3_test::Offset{p.x, p.y, 0.0, true});
    }
    if ((prn == 3 || prn == 5) && i > 10) return std::optional<sp3_test::Offset>();
    return std::optional<sp3_test::Offset>(sp3_test::Offset{0.1 * prn, 0, 0});
  });
  // Padding comment lines after epoch 20, so the hook's question after 1024
  // pieces comes with PRN 3 and 5 done and PRN 7 and 9 still going.
  const size_t epoch_21 = sp3.find("*  2025  8 11  5  0");
  ASSERT_NE(epoch_21, std::string::npos);
  std::string padding;
  for (int i = 0; i < 1100; ++i) padding += "/* padding\n";
  sp3.insert(epoch_21, padding);
  // An epoch line of 30 February before epoch 3: its warning comes first,
  // after a stop as in the full run.
  const size_t epoch_3 = sp3.find("*  2025  8 11  0 45");
  ASSERT_NE(epoch_3, std::string::npos);
  sp3.insert(epoch_3, "*  2025  2 30  0 40  0.00000000\n");
  const std::string bad_date =
      "\a\nWARNING  --  sp3.txt line 19: '*  2025  2 30  0 40  0.00000000' is not a real date "
      "and time (epoch skipped)\n";
  sp3_test::write_text("sp3.txt", sp3);

  const StoppedRun full = run_stopping_at(table(), 1000);
  ASSERT_EQ(full.satellites_done, 4);
  const std::vector<std::string> full_lines = sp3_test::lines_of(full.report);
  ASSERT_EQ(full_lines.size(), 6u + 4u);

  // Stopped before the file: nothing at all.
  StoppedRun stopped = run_stopping_at(table(), 1);
  EXPECT_EQ(stopped.screen, "");
  EXPECT_FALSE(sp3_test::file_exists("SUMM_LLA.CSV"));
  EXPECT_EQ(stopped.satellites_done, 0);

  // Stopped at the first block: no scan has ended, nothing is reported.
  stopped = run_stopping_at(table(), 2);
  EXPECT_EQ(stopped.screen, "");
  EXPECT_FALSE(sp3_test::file_exists("SUMM_LLA.CSV"));
  EXPECT_EQ(stopped.satellites_done, 0);

  // Stopped after 1024 pieces: PRN 3 and 5 are done, each with its note,
  // row and star as in the full run; PRN 7 and 9 are not reported.
  stopped = run_stopping_at(table(), 3);
  EXPECT_EQ(stopped.satellites_done, 2);
  const std::string note3 =
      "\aVector to Geodetic conversion - did NOT converge at time -"
      "Mon Aug 11 02:30:00 2025\n\n\n - SP3 May be faulty, please use "
      "another !!!";
  const std::string note5 = note3;
  EXPECT_EQ(stopped.screen,
            bad_date + note3 +
                "Data will be appended to the file SUMM_LLA.CSV"
                "\n\nThis file uses \"commas\" as field separators, and so it can be"
                "\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n" +
                "*" + note5 + "*");
  const std::vector<std::string> lines = sp3_test::lines_of(stopped.report);
  ASSERT_EQ(lines.size(), 6u + 2u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            std::vector<std::string>(full_lines.begin(), full_lines.begin() + 8));
  EXPECT_EQ(full.screen.rfind(stopped.screen, 0), 0u) << "the full run shows the same first";
}

// ---------------------------------------------------------------------------
// Files with no epoch the program can read

class NoEpoch : public sp3_test::ReportTest {};

TEST_F(NoEpoch, KeyEightSaysSoOnceAndShowsEverySatellitesStar) {
  const std::string kWarning =
      "\a\nWARNING  --  sp3.txt holds no epoch line the program can read...\n";
  const std::string kTitle =
      "\f\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n";
  set_almanac({sp3_test::test_record(3), sp3_test::test_record(5)});
  const struct {
    const char* name;
    std::string text;  // empty name: a directory
  } cases[] = {
      {"empty", ""},
      {"header only", "#cP2025  8 11  0  0  0.00000000\n## 2379\nEOF\n"},
      {"garbage", std::string("\x01\x7f xyz\n\xff\xfe P03 1 2 3\n", 19)},
      {"star lines that do not parse", "*  2025  8 11\n* abc\nPG03 1 2 3\n"},
      {"a directory", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all("sp3.txt", ignored);
    if (std::string(c.name) == "a directory") {
      fs::create_directory("sp3.txt");
    } else {
      sp3_test::write_text("sp3.txt", c.text);
    }
    const KeyEightRun run = run_key_eight([&] { return run_lla_summary(session_); });
    EXPECT_FALSE(failed(run.failure));
    EXPECT_EQ(run.screen, kTitle + kWarning + "**\n\nPress any Key to return to Menu...");
    EXPECT_EQ(run.report, "");
  }
}

TEST_F(NoEpoch, AFileWithEpochsKeepsTheBellOfEachSatelliteWithoutRows) {
  // PRN 3 is in no epoch: its NOTE, then its bell for no row; no warning.
  set_almanac({sp3_test::test_record(3), sp3_test::test_record(5)});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, {sp3_test::test_record(5)}));
  const KeyEightRun run = run_key_eight([&] { return run_lla_summary(session_); });
  EXPECT_EQ(run.screen.find("no epoch line"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("\a\nNOTE  --  PRN 3 not found in SP3 file...\n\a"), std::string::npos)
      << run.screen;
}

}  // namespace
