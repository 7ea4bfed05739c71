// The example input set in examples/: the committed files are exactly what
// make_examples writes, the program's readers accept them, and the example
// precise orbits agree with the example almanac as a real pair would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "accuracy/file_comparison.h"
#include "common/notes.h"
#include "input/almanac.h"
#include "input/site.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"
#include "support/scripted_platform.h"
#include "support/whole_files.h"
#include "support/reader_support.h"

namespace {

const std::string kExamplesDir = GPSALM_EXAMPLES_DIR;
const std::string kGenerator = GPSALM_MAKE_EXAMPLES;

constexpr int kExampleSatellites = 31;
constexpr int kBenchSatellites = 32;
constexpr int16_t kExampleWeek = 2450;  // full GPS week of the example almanac
constexpr double kExampleToa = 405504.0;

// Runs make_examples with the given arguments (already quoted where needed);
// its exit status, or -1 when it did not exit normally.
int run_generator(const std::string& arguments) {
  const std::string command = "'" + kGenerator + "' " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first line at which two texts differ, for a readable failure.
std::string first_difference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected);
  std::istringstream b(actual);
  std::string line_a;
  std::string line_b;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "no line differs (line ends or a final line feed do)";
    if (line_a != line_b || more_a != more_b) {
      return "line " + std::to_string(line) + ": committed \"" + (more_a ? line_a : "<end>") +
             "\", generated \"" + (more_b ? line_b : "<end>") + "\"";
    }
  }
}

// Loads an almanac file with the program's reader into `table`, as start-up
// does with a 2026 PC clock.
void load_almanac(const std::string& path, AlmanacTable* table) {
  const AlmanacReading reading = load_almanac_from(path, 2026);
  *table = reading.table;
  ASSERT_FALSE(failed(reading.failure)) << path << ": " << reading.failure.message;
}

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_reset();
    char pattern[] = "/tmp/gpsalm_examples_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temp_dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(temp_dir_, ignored);
  }
  std::string temp_dir_;
};

TEST_F(ExamplesTest, CommittedFilesAreWhatTheGeneratorWrites) {
  ASSERT_EQ(run_generator("'" + temp_dir_ + "' >/dev/null"), 0);
  for (const char* name : {"SITE.TXT", "ALMANAC.TXT", "sp3.txt"}) {
    const std::string committed = read_text(kExamplesDir + "/" + name);
    const std::string generated = read_text(temp_dir_ + "/" + name);
    ASSERT_FALSE(generated.empty()) << name << " was not generated";
    EXPECT_TRUE(committed == generated)
        << name << " differs from make_examples' output (regenerate examples/): "
        << first_difference(committed, generated);
  }
}

// Command lines the generator must refuse with its usage text and status 2,
// writing nothing.
TEST_F(ExamplesTest, BadCommandLinesGetTheUsage) {
  const std::string dir = "'" + temp_dir_ + "/out'";
  const struct {
    const char* what;
    std::string arguments;
  } cases[] = {
      {"no arguments", ""},
      {"two output folders", dir + " " + dir},
      {"an unknown option", "--frobnicate " + dir},
      {"--bench-sp3 without its file", "--bench-sp3"},
      {"--bench-sp3 twice", "--bench-sp3 " + dir + " --bench-sp3 " + dir},
      {"both modes at once", dir + " --bench-sp3 " + dir},
      {"--archive without its counts", "--archive " + dir + " 28"},
      {"--archive of no days", "--archive " + dir + " 0 8"},
      {"--archive of a count that is not one", "--archive " + dir + " 28 eight"},
      {"--archive beside the example set", "--archive " + dir + " 1 1 " + dir},
      {"--yuma-to-sem without its SEM file", "--yuma-to-sem " + dir},
      {"--compress without its files", "--compress gzip " + dir},
      {"--yuma-to-sem with an output folder", "--yuma-to-sem a.txt b.al3 " + dir},
  };
  const std::string errors = temp_dir_ + "/stderr.txt";
  for (const auto& c : cases) {
    EXPECT_EQ(run_generator(c.arguments + " >/dev/null 2>'" + errors + "'"), 2) << c.what;
    EXPECT_NE(read_text(errors).find("usage: make_examples"), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists(temp_dir_ + "/out")) << c.what;
  }
  EXPECT_EQ(run_generator("--help >/dev/null"), 0);
}

// The accuracy benchmark's archive: daily SP3 files and weekly almanacs,
// named as the public archives name them, each almanac as good on its own
// days as a real one and worse weeks away.
TEST_F(ExamplesTest, TheArchiveHasDailyOrbitsAndWeeklyAlmanacsThatAgeLikeRealOnes) {
  const std::string dir = temp_dir_ + "/archive";
  ASSERT_EQ(run_generator("--archive '" + dir + "' 12 2 >/dev/null"), 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 14u);
  // 2026-12-20 is day 354 of 2026; week 2450 is file week 402.
  EXPECT_EQ(names[0], "XMP0OPSFIN_20263540000_01D_15M_ORB.SP3");
  EXPECT_EQ(names[11], "XMP0OPSFIN_20263650000_01D_15M_ORB.SP3");  // 2026-12-31
  EXPECT_EQ(names[12], "almanac.yuma.week0402.405504.txt");
  EXPECT_EQ(names[13], "almanac.yuma.week0403.405504.txt");
  scripted_reset();
  std::vector<AlmanacInput> almanacs(2);
  ASSERT_FALSE(failed(read_almanac_input(dir + "/" + names[12], &almanacs[0])));
  ASSERT_FALSE(failed(read_almanac_input(dir + "/" + names[13], &almanacs[1])));
  ASSERT_EQ(almanacs[1].records.size(), static_cast<size_t>(kBenchSatellites));
  EXPECT_EQ(almanacs[1].records[0].week, 403);
  const struct {
    size_t file;     // day of the archive
    size_t almanac;  // week 2450 or 2451
    double low_km;   // bounds of the median 3-D error
    double high_km;
    // clang-format off
  } cases[] = {
      {4, 0, 0.3, 3.0},   // the almanac's own day
      {4, 1, 5.0, 30.0},  // a week before the next almanac's toa
      {11, 1, 0.3, 3.0},  // that almanac's own day
      {11, 0, 5.0, 30.0}, // a week after the first one's
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(names[c.file] + " with " + names[12 + c.almanac]);
    Sp3Orbits orbits;
    ASSERT_TRUE(read_sp3_orbits(dir + "/" + names[c.file], &orbits));
    EXPECT_EQ(orbits.epochs.size(), 96u);
    const FileComparison comparison = compare_sp3_file(orbits, {almanacs[c.almanac]},
                                                       AccuracySettings{AgeBins{{-400, 400}}, 400});
    const BinFigures figures = bin_figures(comparison.totals.per_bin[0]);
    EXPECT_EQ(figures.samples, 96u * kBenchSatellites);
    EXPECT_GT(figures.median, c.low_km);
    EXPECT_LT(figures.median, c.high_km);
  }
}

TEST_F(ExamplesTest, SiteFileGivesItsSixValues) {
  TextFile* file = open_text_file((kExamplesDir + "/SITE.TXT").c_str(), "r");
  ASSERT_NE(file, nullptr);
  const SiteReading reading = read_site_stream(file);
  close_text_file(file);
  ASSERT_FALSE(failed(reading.failure)) << reading.failure.message;
  const SiteConfig& site = reading.site;
  // The comments after ';' must leave every number intact.
  EXPECT_EQ(std::string(site.name).rfind("Geodetic Observatory Wettzell", 0), 0u) << site.name;
  EXPECT_DOUBLE_EQ(site.position.longitude, 12.8789);
  EXPECT_DOUBLE_EQ(site.position.latitude, 49.1442);
  EXPECT_DOUBLE_EQ(site.position.altitude, 666.0);
  EXPECT_EQ(site.local_to_utc_seconds, 0);
  EXPECT_EQ(site.gps_utc_seconds, 18);
}

TEST_F(ExamplesTest, AlmanacLoadsAsACurrentConstellation) {
  AlmanacTable table{};
  load_almanac(kExamplesDir + "/ALMANAC.TXT", &table);
  ASSERT_EQ(table.count, kExampleSatellites);
  std::set<int> prns;
  int unhealthy = 0;
  for (int k = 0; k < table.count; ++k) {
    const AlmanacRecord& r = table.records[k];
    SCOPED_TRACE("PRN " + std::to_string(r.prn));
    prns.insert(r.prn);
    EXPECT_EQ(r.week, kExampleWeek);  // file week 402 with a 2026 clock
    EXPECT_EQ(r.toa, kExampleToa);
    // Ranges of real GPS almanacs: a wrong exponent or a value read from the
    // wrong line falls outside them.
    EXPECT_GT(r.eccentricity, 0.0005);
    EXPECT_LT(r.eccentricity, 0.025);
    EXPECT_GT(r.inclination, 0.93);
    EXPECT_LT(r.inclination, 0.99);
    EXPECT_NEAR(r.sqrt_a, 5153.6, 0.25);  // m^(1/2): the GPS orbit, +-0.2 by design
    EXPECT_GT(r.right_ascension_rate, -8.5e-9);
    EXPECT_LT(r.right_ascension_rate, -7.3e-9);
    EXPECT_LT(std::fabs(r.af0), 1.0e-3);
    EXPECT_LT(std::fabs(r.af1), 2.0e-11);
    if (r.health != 0) ++unhealthy;
  }
  EXPECT_EQ(prns.size(), static_cast<size_t>(kExampleSatellites));
  EXPECT_GE(*prns.begin(), 1);
  EXPECT_LE(*prns.rbegin(), 32);
  EXPECT_EQ(unhealthy, 1);
}

// Menu key 8's road through the example pair: each almanac satellite scanned
// through sp3.txt with the program's SP3 reader, every epoch predicted with
// the almanac model.
TEST_F(ExamplesTest, Sp3AgreesWithTheAlmanacLikeARealPair) {
  AlmanacTable table{};
  load_almanac(kExamplesDir + "/ALMANAC.TXT", &table);
  ASSERT_EQ(table.count, kExampleSatellites);
  const std::string path = kExamplesDir + "/sp3.txt";
  const NoteSink notes = console_note_sink();
  std::vector<double> differences_km;
  double largest_age_days = 0.0;
  for (int k = 0; k < table.count; ++k) {
    const AlmanacRecord& r = table.records[k];
    TextFile* sp3 = open_text_file(path.c_str(), "r");
    ASSERT_NE(sp3, nullptr);
    int epochs = 0;
    int64_t previous = 0;
    Sp3Epoch epoch;
    while (next_sp3_epoch(sp3, &epoch)) {
      const int64_t count = epoch_calendar_seconds(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                   epoch.minute, epoch.seconds);
      if (epochs == 0) {
        if (k == 0) {
          EXPECT_EQ(count, calendar_seconds(2026, 12, 24, 0, 0, 0));
        }
      } else {
        EXPECT_EQ(count - previous, 900) << "epoch " << epochs;
      }
      previous = count;
      Sp3Position precise;
      ASSERT_EQ(find_sp3_position(sp3, r.prn, &precise, notes), Sp3PositionOutcome::found)
          << "PRN " << r.prn << " epoch " << epochs;
      const GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                  epoch.minute, epoch.seconds);
      const SatellitePosition at_epoch =
          satellite_position(r, time.seconds_of_week, static_cast<int16_t>(time.week));
      const EcefPosition& predicted = at_epoch.ecef;
      largest_age_days = std::max(largest_age_days, std::fabs(at_epoch.almanac_age_days));
      differences_km.push_back(std::hypot(predicted.x / 1000.0 - precise.x,
                                          predicted.y / 1000.0 - precise.y,
                                          predicted.z / 1000.0 - precise.z));
      ++epochs;
    }
    close_text_file(sp3);
    EXPECT_EQ(epochs, 96) << "PRN " << r.prn;
  }
  // The day of the toa: the almanac is at most a day old or young.
  EXPECT_LT(largest_age_days, 1.0);
  std::sort(differences_km.begin(), differences_km.end());
  const double median = differences_km[differences_km.size() / 2];
  // Real almanacs on their own day miss precise orbits by about a kilometre
  // (median 0.9 to 1.6 km in the shared real pairs). Below 0.3 km the
  // example would show no almanac error at all; above 3 km (or any epoch
  // above 10 km) the pair no longer looks like a real one, or the almanac is
  // read wrongly (a wrong week alone gives thousands of km).
  EXPECT_GT(median, 0.3);
  EXPECT_LT(median, 3.0);
  EXPECT_LT(differences_km.back(), 10.0);
}

// The benchmark pair: 32 satellites, seven days of five-minute epochs, and
// the same satellites as the example almanac where the two share a PRN.
TEST_F(ExamplesTest, BenchFilesHoldAWeekOf32Satellites) {
  const std::string sp3_path = temp_dir_ + "/bench.sp3";
  const std::string almanac_path = temp_dir_ + "/bench_almanac.txt";
  ASSERT_EQ(run_generator("--bench-sp3 '" + sp3_path + "' --bench-almanac '" + almanac_path +
                          "' >/dev/null"),
            0);

  AlmanacTable example{};
  load_almanac(kExamplesDir + "/ALMANAC.TXT", &example);
  AlmanacTable bench{};
  load_almanac(almanac_path, &bench);
  ASSERT_EQ(bench.count, kBenchSatellites);
  int shared = 0;
  for (int k = 0; k < example.count; ++k) {
    const AlmanacRecord& a = example.records[k];
    for (int j = 0; j < bench.count; ++j) {
      const AlmanacRecord& b = bench.records[j];
      if (b.prn != a.prn) continue;
      ++shared;
      SCOPED_TRACE("PRN " + std::to_string(a.prn));
      EXPECT_EQ(a.week, b.week);
      EXPECT_EQ(a.health, b.health);
      EXPECT_EQ(a.toa, b.toa);  // doubles read from the same text: exactly equal
      EXPECT_EQ(a.eccentricity, b.eccentricity);
      EXPECT_EQ(a.inclination, b.inclination);
      EXPECT_EQ(a.right_ascension_rate, b.right_ascension_rate);
      EXPECT_EQ(a.sqrt_a, b.sqrt_a);
      EXPECT_EQ(a.right_ascension, b.right_ascension);
      EXPECT_EQ(a.arg_of_perigee, b.arg_of_perigee);
      EXPECT_EQ(a.mean_anomaly, b.mean_anomaly);
      EXPECT_EQ(a.af0, b.af0);
      EXPECT_EQ(a.af1, b.af1);
    }
  }
  EXPECT_EQ(shared, kExampleSatellites);

  // Epoch lines and the position lines under each, counted by their marks.
  std::ifstream stream(sp3_path);
  std::string line;
  std::vector<int> lines_per_epoch;
  std::string first_epoch;
  std::string last_epoch;
  std::string last_line;
  while (std::getline(stream, line)) {
    last_line = line;
    if (line.rfind("*", 0) == 0) {
      if (first_epoch.empty()) first_epoch = line;
      last_epoch = line;
      lines_per_epoch.push_back(0);
    } else if (line.rfind("PG", 0) == 0 && !lines_per_epoch.empty()) {
      ++lines_per_epoch.back();
    }
  }
  EXPECT_EQ(last_line, "EOF");
  ASSERT_EQ(lines_per_epoch.size(), 2016u);
  EXPECT_TRUE(std::all_of(lines_per_epoch.begin(), lines_per_epoch.end(),
                          [](int n) { return n == kBenchSatellites; }));
  EXPECT_EQ(first_epoch, "*  2026 12 21  0  0  0.00000000");
  EXPECT_EQ(last_epoch, "*  2026 12 27 23 55  0.00000000");
}

}  // namespace
