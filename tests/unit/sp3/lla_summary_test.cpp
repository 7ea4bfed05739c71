// Menu key 8: the LLA difference statistics, SUMM_LLA.CSV and the run over
// every almanac satellite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "compressed_form.h"
#include "orbit/constants.h"
#include "platform/console.h"
#include "screens/lla_summary_screen.h"
#include "sp3/lla_epoch.h"
#include "sp3/lla_report.h"
#include "sp3/lla_stats.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "support/sp3_test_support.h"
#include "support/scripted_platform.h"

namespace {

using sp3_test::EpochTime;
using sp3_test::Offset;
using sp3_test::ReportTest;

const std::string kTitle =
    "\f\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n";
const std::string kNotes =
    "Data will be appended to the file SUMM_LLA.CSV"
    "\n\nThis file uses \"commas\" as field separators, and so it can be"
    "\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n";
const std::string kPressKey = "\n\nPress any Key to return to Menu...";
const std::string kHeaderLine1 =
    "SP3 - Almanac Position difference in Sub Satellite LLA (Latitude:Longitude:Altitude)";
const std::string kHeaderLines4to6 =
    "LAT and LON in units of minutes of arc (1/60th degree) : ALTitude in Units of Km\n"
    "AVG figures are based on the ABSOLUTE value of the difference\n"
    "PRN,   LAT Min,   LAT AVG,   LAT Max,  LAT Width,   LON Min,   LON AVG,   LON Max,  "
    "LON Width,   ALT Min,   ALT AVG,   ALT Max,  ALT Width\n";
// The test almanac's toa lies 61056 s = 0.707 days after the first epoch.
const std::string kHeaderLine2 =
    "Almanac Epoch 0.707 days in future w.r.t Mon Aug 11 00:00:00 2025";

std::string header_block(int samples) {
  return kHeaderLine1 + "\n" + kHeaderLine2 + "\n" + std::to_string(samples) +
         " x 15 min samples per satellite\n" + kHeaderLines4to6;
}

// The file descriptors this process holds open: a file the run left open
// shows as one more after it than before.
long open_descriptor_count() {
  return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                         std::filesystem::directory_iterator()));
}

// The rows of SUMM_LLA.CSV: the lines that begin with a blank.
std::vector<std::vector<double>> report_rows() {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"))) {
    if (!line.empty() && line[0] == ' ') rows.push_back(sp3_test::numbers_of(line));
  }
  return rows;
}

// Every difference of a row printed as 0.00 (the generated SP3 positions
// equal the almanac's to the millimetre of their six decimals).
void expect_zero_row(const std::vector<double>& row, int prn) {
  ASSERT_EQ(row.size(), 13u);
  EXPECT_EQ(row[0], prn);
  for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i], 0.0) << "PRN " << prn << " field " << i;
}

// ---------------------------------------------------------------------------
// Statistics

TEST(LlaStatistics, StartValues) {
  const LlaDifferenceStats stats = fresh_lla_stats();
  for (const AxisStats* axis : {&stats.latitude, &stats.longitude, &stats.altitude}) {
    EXPECT_EQ(axis->min, 1e69);
    EXPECT_EQ(axis->max, -1e69);
    EXPECT_EQ(axis->abs_sum, 0.0);
  }
  EXPECT_EQ(stats.sample_count, 0.0);
}

TEST(LlaStatistics, LongitudeDifferenceWrapsIntoHalfOpenHalfTurn) {
  const struct {
    double in, out;
    // clang-format off
  } cases[] = {
      {0.0, 0.0},      {0.25, 0.25},    {-0.25, -0.25}, {180.0, 180.0}, {-180.0, 180.0},
      {359.9, -0.1},   {-359.9, 0.1},   {190.0, -170.0}, {-190.0, 170.0}, {540.0, 180.0},
      {-179.5, -179.5}, {720.5, 0.5},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Exact in the degrees themselves; fmod and one +-360 keep the error to a
    // few ulps of 360.
    EXPECT_NEAR(wrap_longitude_difference(c.in), c.out, 1e-12) << c.in;
  }
}

struct Sample {
  LlaPoint almanac, sp3;
};

TEST(LlaStatistics, MinimumMaximumAndAbsoluteSumPerAxis) {
  const struct {
    const char* name;
    std::vector<Sample> samples;
    AxisStats latitude, longitude, altitude;
  } cases[] = {
      {"one sample: min = max, width 0, average |d|",
       {{{10.0, 20.0, 20000.0}, {9.97, 20.01, 20001.5}}},
       {-0.03, -0.03, 0.03},
       {0.01, 0.01, 0.01},
       {1.5, 1.5, 1.5}},
      {"three samples keep their signs; the sum is of absolute values",
       {{{0.0, 0.0, 0.0}, {0.01, -0.02, -1.0}},
        {{0.0, 0.0, 0.0}, {-0.03, -0.01, -2.0}},
        {{0.0, 0.0, 0.0}, {0.02, -0.04, -0.5}}},
       {-0.03, 0.02, 0.06},
       {-0.04, -0.01, 0.07},
       {-2.0, -0.5, 3.5}},
      {"longitudes on either side of the 180 degree meridian",
       {{{1.0, 179.99, 0.0}, {1.0, -179.99, 0.0}}, {{1.0, -179.98, 0.0}, {1.0, 179.99, 0.0}}},
       {0.0, 0.0, 0.0},
       {-0.03, 0.02, 0.05},
       {0.0, 0.0, 0.0}},
  };
  for (const auto& c : cases) {
    LlaDifferenceStats stats = fresh_lla_stats();
    for (const Sample& s : c.samples) fold_lla_differences(&stats, s.almanac, s.sp3);
    EXPECT_EQ(stats.sample_count, static_cast<double>(c.samples.size())) << c.name;
    const AxisStats* got[] = {&stats.latitude, &stats.longitude, &stats.altitude};
    const AxisStats* want[] = {&c.latitude, &c.longitude, &c.altitude};
    for (int axis = 0; axis < 3; ++axis) {
      // The differences are of values near 180 or 20000 given to 1e-2: the
      // subtraction leaves errors of a few ulps of those magnitudes.
      EXPECT_NEAR(got[axis]->min, want[axis]->min, 1e-9) << c.name << " axis " << axis;
      EXPECT_NEAR(got[axis]->max, want[axis]->max, 1e-9) << c.name << " axis " << axis;
      EXPECT_NEAR(got[axis]->abs_sum, want[axis]->abs_sum, 1e-9) << c.name << " axis " << axis;
    }
  }
}

TEST(LlaStatistics, OnlyWidthsAboveTheThresholdAreCounted) {
  const struct {
    AxisStats latitude, longitude;
    int16_t lat_exceeded, lon_exceeded;
  } cases[] = {
      {{0.0, 0.09, 0.0}, {-0.09, 0.0, 0.0}, 0, 0},  // exactly 0.09: not counted
      {{0.0, 0.0900001, 0.0}, {0.0, 0.0, 0.0}, 1, 0},
      {{0.0, 0.0, 0.0}, {-0.05, 0.0400001, 0.0}, 0, 1},
      {{-1.0, -0.5, 0.0}, {170.0, 179.0, 0.0}, 1, 1},
  };
  for (const auto& c : cases) {
    LlaDifferenceStats stats{};
    stats.latitude = c.latitude;
    stats.longitude = c.longitude;
    LlaSummaryRun run{3, 2, 5};
    count_width_thresholds(stats, &run);
    EXPECT_EQ(run.lat_exceeded, 2 + c.lat_exceeded) << c.latitude.max;
    EXPECT_EQ(run.lon_exceeded, 5 + c.lon_exceeded) << c.longitude.max;
    EXPECT_EQ(run.satellites_done, 3);
  }
}

TEST(LlaSampleInterval, NamesTheTimeFromTheFirstEpochToTheSecond) {
  const auto at = [](int year, int month, int day, int hour, int minute, double seconds) {
    return Sp3Epoch{static_cast<int16_t>(year),   static_cast<int16_t>(month),
                    static_cast<int16_t>(day),    static_cast<int16_t>(hour),
                    static_cast<int16_t>(minute), seconds};
  };
  const Sp3Epoch first = at(2025, 8, 11, 0, 0, 0.0);
  const struct {
    Sp3Epoch second;
    const char* label;
  } cases[] = {
      {at(2025, 8, 11, 0, 15, 0.0), "15 min"},
      {at(2025, 8, 11, 0, 5, 0.0), "5 min"},
      {at(2025, 8, 11, 1, 0, 0.0), "60 min"},
      {at(2025, 8, 12, 0, 0, 0.0), "1440 min"},
      {at(2025, 8, 11, 0, 0, 30.0), "30 s"},
      {at(2025, 8, 11, 0, 1, 30.0), "90 s"},
      {at(2025, 8, 11, 0, 0, 1.0), "1 s"},
      {at(2025, 8, 11, 0, 0, 0.5), "0.5 s"},
      {at(2025, 8, 11, 0, 0, 30.25), "30.25 s"},
      // Not after the first, or not a number: the 15 minutes of old.
      {at(2025, 8, 11, 0, 0, 0.0), "15 min"},
      {at(2025, 8, 10, 23, 45, 0.0), "15 min"},
      {at(2025, 8, 11, 0, 5, std::nan("")), "15 min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sample_interval_label(&first, &c.second), c.label)
        << c.second.hour << ":" << c.second.minute << ":" << c.second.seconds;
  }
  // Across the end of a month and of a year.
  const Sp3Epoch august_end = at(2025, 8, 31, 23, 55, 0.0);
  const Sp3Epoch september = at(2025, 9, 1, 0, 0, 0.0);
  EXPECT_EQ(sample_interval_label(&august_end, &september), "5 min");
  const Sp3Epoch year_end = at(2025, 12, 31, 23, 59, 30.0);
  const Sp3Epoch new_year = at(2026, 1, 1, 0, 0, 0.0);
  EXPECT_EQ(sample_interval_label(&year_end, &new_year), "30 s");
  // Fewer than two epochs.
  EXPECT_EQ(sample_interval_label(&first, nullptr), "15 min");
  EXPECT_EQ(sample_interval_label(nullptr, nullptr), "15 min");
}

// ---------------------------------------------------------------------------
// SUMM_LLA.CSV

class LlaReport : public ReportTest {
 protected:
  LlaDifferenceStats stats_{{-0.0125, 0.01, 0.05},
                            {-0.2, -0.05, 0.5},
                            {-1.5, 2.25, 7.0},
                            4.0,
                            calendar_text(calendar_seconds(2025, 8, 11, 0, 15, 0)),
                            2.125};
};

// Stands for the screen's spreadsheet note: marks where the block began.
void mark_block_start() { stdout_write("[block]"); }

const std::string kRowPrn5 =
    "  5,     -0.75,      0.75,      0.60,       1.35,    -12.00,      7.50,     -3.00,       "
    "9.00,     -1.50,      1.75,      2.25,      3.75\n";

TEST_F(LlaReport, FirstSatelliteWritesNotesAndHeaderBlockThenRowsFollow) {
  sp3_test::write_text("SUMM_LLA.CSV", "kept from before\n");
  EXPECT_FALSE(failed(write_lla_summary_row(5, stats_, true, mark_block_start)));
  EXPECT_EQ(scripted_take_output(), "[block]");

  stats_.sample_count = 1.0;
  stats_.latitude = {0.001, 0.001, 0.001};
  EXPECT_FALSE(failed(write_lla_summary_row(12, stats_, false, mark_block_start)));
  EXPECT_EQ(scripted_take_output(), "");

  EXPECT_EQ(sp3_test::read_text("SUMM_LLA.CSV"),
            "kept from before\n" + kHeaderLine1 +
                "\nAlmanac Epoch 2.125 days old w.r.t. Mon Aug 11 00:15:00 2025\n"
                "4 x 15 min samples per satellite\n" +
                kHeaderLines4to6 + kRowPrn5 +
                " 12,      0.06,      0.06,      0.06,       0.00,    -12.00,     30.00,     "
                "-3.00,       9.00,     -1.50,      7.00,      2.25,      3.75\n");
}

TEST_F(LlaReport, ThirdHeaderLineNamesTheIntervalItIsGiven) {
  EXPECT_FALSE(failed(write_lla_summary_row(5, stats_, true, nullptr, "5 min")));
  EXPECT_FALSE(failed(write_lla_summary_row(5, stats_, false, nullptr, "5 min")));
  const std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "4 x 5 min samples per satellite");
}

TEST_F(LlaReport, AgeSignChoosesTheWording) {
  const struct {
    double age;
    const char* line;
  } cases[] = {
      {-0.25, "Almanac Epoch 0.250 days in future w.r.t Mon Aug 11 00:15:00 2025"},
      {0.0, "Almanac Epoch 0.000 days old w.r.t. Mon Aug 11 00:15:00 2025"},
      {-0.0, "Almanac Epoch 0.000 days old w.r.t. Mon Aug 11 00:15:00 2025"},
      {1.0004, "Almanac Epoch 1.000 days old w.r.t. Mon Aug 11 00:15:00 2025"},
  };
  for (const auto& c : cases) {
    std::remove("SUMM_LLA.CSV");
    stats_.age_at_first_epoch = c.age;
    EXPECT_FALSE(failed(write_lla_summary_row(5, stats_, true)));
    std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.line) << c.age;
  }
}

TEST_F(LlaReport, FileThatCannotBeOpenedIsAReportFileFailure) {
  std::filesystem::create_directory("SUMM_LLA.CSV");
  const Failure failure = write_lla_summary_row(5, stats_, true, mark_block_start);
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.file, "SUMM_LLA.CSV");
  EXPECT_EQ(failure.message, "\nCould not open SUMM_LLA.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), "");  // not opened: no block began
}

TEST_F(LlaReport, FailedWriteIsAReportFileFailure) {
  // Writing to /dev/full fails with "no space" at the latest when the row is flushed.
  std::filesystem::create_symlink("/dev/full", "SUMM_LLA.CSV");
  const Failure failure = write_lla_summary_row(5, stats_, true, mark_block_start);
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.message, "\nCould not write SUMM_LLA.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), "[block]");
}

// ---------------------------------------------------------------------------
// The run over every almanac satellite

class LlaRun : public ReportTest {
 protected:
  void use_almanac(const std::vector<int16_t>& prns) {
    std::vector<AlmanacRecord> records;
    for (int16_t prn : prns) records.push_back(sp3_test::test_record(prn));
    set_almanac(records);
  }
  std::vector<AlmanacRecord> records() const {
    return {table().records, table().records + table().count};
  }
  // Runs menu key 8 on the session with a key that arrives only once the
  // run waits for it.
  Failure run_summary() {
    scripted_push_key('x', 1);
    return run_lla_summary(session_);
  }
};

TEST_F(LlaRun, EverySatelliteInEveryEpochGivesOneRowEach) {
  use_almanac({3, 5, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(4, records()));
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(scripted_take_output(), kTitle + kNotes + "***" + kPressKey);

  std::string report = sp3_test::read_text("SUMM_LLA.CSV");
  EXPECT_EQ(report.rfind(header_block(4), 0), 0u) << report;
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 3u);
  expect_zero_row(rows[0], 3);
  expect_zero_row(rows[1], 5);
  expect_zero_row(rows[2], 9);
}

TEST_F(LlaRun, SecondRunAppendsItsOwnHeaderBlock) {
  use_almanac({3, 5});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records()));
  EXPECT_FALSE(failed(run_summary()));
  std::string first = sp3_test::read_text("SUMM_LLA.CSV");
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(sp3_test::read_text("SUMM_LLA.CSV"), first + first);
  EXPECT_EQ(first.rfind(header_block(2), 0), 0u);
}

TEST_F(LlaRun, FirstSatelliteMissingFromSp3WritesNoHeader) {
  use_almanac({3, 5, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), [](int16_t prn, int) {
                         return prn == 3 ? std::nullopt : std::optional<Offset>(Offset{0, 0, 0});
                       }));
  sp3_test::write_text("SUMM_LLA.CSV", "earlier run\n");
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(scripted_take_output(),
            kTitle + "\a\nNOTE  --  PRN 3 not found in SP3 file...\n\a***" + kPressKey);
  std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier run");
  expect_zero_row(sp3_test::numbers_of(lines[1]), 5);
  expect_zero_row(sp3_test::numbers_of(lines[2]), 9);
}

TEST_F(LlaRun, SatellitesOverTheWidthThresholdAreCounted) {
  // PRN 5 moved 200 km north-ish (z) at one epoch: latitude width about
  // 0.4 degree. PRN 9 moved 200 km east at one epoch: longitude width about
  // 0.5 degree. PRN 3 stays on its almanac orbit.
  use_almanac({3, 5, 9});
  const AlmanacRecord nine = sp3_test::test_record(9);
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(4, records(), [&](int16_t prn, int i) {
                         if (prn == 5 && i == 2) return std::optional<Offset>(Offset{0, 0, 200.0});
                         if (prn == 9 && i == 1) {
                           EpochTime t = sp3_test::epoch_time(i);
                           EcefPosition p = sp3_test::almanac_km(nine, t.hour, t.minute, 0);
                           double scale = 200.0 / std::hypot(p.x, p.y);
                           return std::optional<Offset>(Offset{-p.y * scale, p.x * scale, 0.0});
                         }
                         return std::optional<Offset>(Offset{0, 0, 0});
                       }));
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(scripted_take_output(),
            kTitle + kNotes + "***" + "\n  1 Satellite(s) exceeded 7 day, Latitude  Threshold" +
                "\n  1 Satellite(s) exceeded 7 day, Longitude Threshold" + kPressKey);
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 3u);
  const double threshold_minutes = 0.09 * 60.0;
  EXPECT_GT(rows[1][4], threshold_minutes);  // PRN 5 latitude width
  EXPECT_LT(rows[1][8], threshold_minutes);  // PRN 5 longitude width
  EXPECT_LT(rows[2][4], threshold_minutes);  // PRN 9 latitude width
  EXPECT_GT(rows[2][8], threshold_minutes);  // PRN 9 longitude width
}

TEST_F(LlaRun, InvalidDataSkipsThatEpochAndTheScanGoesOn) {
  // PRN 5 all zeros at the third epoch, 500 km off at the fourth: the fourth
  // is compared (over the threshold), the third is not (all zeros would be
  // thousands of km off in altitude).
  use_almanac({5, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(4, records(), [](int16_t prn, int i) {
                         if (prn == 5 && i == 2)
                           return std::optional<Offset>(Offset{0, 0, 0, true});
                         if (prn == 5 && i == 3) return std::optional<Offset>(Offset{0, 0, 500});
                         return std::optional<Offset>(Offset{0, 0, 0});
                       }));
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(scripted_take_output(),
            kTitle +
                "\a\nWARNING  --  PRN 5: 3 of 4 epochs used, 1 without valid data in SP3 file "
                "skipped\n" +
                kNotes + "**" + "\n  1 Satellite(s) exceeded 7 day, Latitude  Threshold" +
                kPressKey);
  // The header's count is the first satellite's: PRN 5's three samples.
  std::string report = sp3_test::read_text("SUMM_LLA.CSV");
  EXPECT_EQ(report.rfind(header_block(3), 0), 0u) << report;
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GT(rows[0][4], 0.09 * 60.0);                           // the fourth epoch's latitude
  EXPECT_LT(std::fabs(rows[0][9]), 1.0) << "altitude minimum";  // not the zeros' -20000 km
  expect_zero_row(rows[1], 9);
}

TEST_F(LlaRun, SatelliteMissingFromSomeEpochsIsCountedNotEndedAndOneFromAllIsNamed) {
  // PRN 5 misses the second epoch and the last; PRN 3 is in no epoch; PRN 9
  // is in every one.
  use_almanac({5, 3, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(4, records(), [](int16_t prn, int i) {
                         if (prn == 3 || (prn == 5 && (i == 1 || i == 3))) {
                           return std::optional<Offset>();
                         }
                         return std::optional<Offset>(Offset{0, 0, 0});
                       }));
  EXPECT_FALSE(failed(run_summary()));
  EXPECT_EQ(scripted_take_output(),
            kTitle + "\a\nWARNING  --  PRN 5: 2 of 4 epochs used, 2 not in SP3 file skipped\n" +
                kNotes + "*" + "\a\nNOTE  --  PRN 3 not found in SP3 file...\n\a*" + "*" +
                kPressKey);
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 2u);
  expect_zero_row(rows[0], 5);
  expect_zero_row(rows[1], 9);
  // PRN 5 writes the header: its two samples.
  const std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "2 x 15 min samples per satellite");
}

TEST_F(LlaRun, AlmanacRecordWithoutAPositionIsNamedNotTheSp3File) {
  // PRN 5's record gives no position, or one the conversion gives up on
  // while a field of it is out of range: its scan ends at the first epoch
  // with the warning that names it and the field, and no row; PRN 9 is
  // reported. (An equatorial orbit, inclination 0, puts every position in
  // the plane where the conversion gives up.)
  use_almanac({5, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records()));
  const struct {
    double eccentricity;
    double inclination;
  } cases[] = {
      {1.5, 0.9594115059},
      {std::nan(""), 0.9594115059},
      {std::numeric_limits<double>::infinity(), 0.9594115059},
      {-0.5, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eccentricity);
    std::remove("SUMM_LLA.CSV");
    AlmanacRecord five = sp3_test::test_record(5);
    five.eccentricity = c.eccentricity;
    five.inclination = c.inclination;
    set_almanac({five, sp3_test::test_record(9)});
    scripted_reset();
    EXPECT_FALSE(failed(run_summary()));
    EXPECT_EQ(scripted_take_output(),
              kTitle +
                  "\a\nWARNING  --  Almanac record of PRN 5 cannot be turned into a position"
                  " (Eccentricity)...\n"
                  "\a**" +
                  kPressKey);
    std::vector<std::vector<double>> rows = report_rows();
    ASSERT_EQ(rows.size(), 1u);
    expect_zero_row(rows[0], 9);
  }
}

TEST_F(LlaRun, ConversionThatGivesUpEndsTheSatellitesScan) {
  // PRN 3's orbit lies in the equatorial plane (inclination 0), where the
  // conversion cannot iterate; PRN 5's SP3 position lies there at the
  // second epoch.
  AlmanacRecord flat = sp3_test::test_record(3);
  flat.inclination = 0.0;
  set_almanac({flat, sp3_test::test_record(5)});
  const AlmanacRecord five = sp3_test::test_record(5);
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), [&](int16_t prn, int i) {
                         if (prn == 5 && i == 1) {
                           EcefPosition p = sp3_test::almanac_km(five, 0, 15, 0);
                           return std::optional<Offset>(Offset{p.x, p.y, 0.0, true});
                         }
                         return std::optional<Offset>(Offset{0, 0, 0});
                       }));
  EXPECT_FALSE(failed(run_summary()));
  const std::string gave_up = "\aVector to Geodetic conversion - did NOT converge at time -";
  EXPECT_EQ(scripted_take_output(),
            kTitle + gave_up +
                "Mon Aug 11 00:00:00 2025\n\n\n - SP3 May be faulty, please use another !!!" +
                "\a*" + gave_up +
                "Mon Aug 11 00:15:00 2025\n\n\n - SP3 May be faulty, please use another !!!" + "*" +
                kPressKey);
  // PRN 3 yields no row, so no header; PRN 5 reports its one good epoch.
  std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
  ASSERT_EQ(lines.size(), 1u);
  expect_zero_row(sp3_test::numbers_of(lines[0]), 5);
}

TEST_F(LlaRun, DuplicatePrnUsesTheFirstRecordForBothRows) {
  AlmanacRecord other = sp3_test::test_record(5);
  other.mean_anomaly += 1.0;
  set_almanac({sp3_test::test_record(5), other});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, {sp3_test::test_record(5)}));
  EXPECT_FALSE(failed(run_summary()));
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 2u);
  expect_zero_row(rows[0], 5);
  expect_zero_row(rows[1], 5);
}

TEST_F(LlaRun, FractionalEpochSecondsAreCutToTheWholeSecond) {
  // Positions are those of hh:mm:30; the epoch lines say 30.9 s. Using the
  // fraction would move the almanac satellite about 3.5 km.
  use_almanac({5});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), sp3_test::no_offset, 30.9));
  EXPECT_FALSE(failed(run_summary()));
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 1u);
  expect_zero_row(rows[0], 5);
  std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
  EXPECT_EQ(lines[1], "Almanac Epoch 0.706 days in future w.r.t Mon Aug 11 00:00:30 2025");
}

TEST_F(LlaRun, LongitudeDifferenceAcrossTheMeridianIsWrapped) {
  // The almanac puts PRN 7 at longitude 179.95 at the first epoch; the SP3
  // position is the same turned 0.1 degree east, at -179.95.
  AlmanacRecord seven = sp3_test::test_record(7);
  EcefPosition start = sp3_test::almanac_km(seven, 0, 0, 0);
  seven.right_ascension += (179.95 - std::atan2(start.y, start.x) * 180.0 / kPi) * kPi / 180.0;
  set_almanac({seven});
  EcefPosition p = sp3_test::almanac_km(seven, 0, 0, 0);
  const double turn = 0.1 * kPi / 180.0;
  const Offset turned{p.x * std::cos(turn) - p.y * std::sin(turn),
                      p.x * std::sin(turn) + p.y * std::cos(turn), p.z, true};
  sp3_test::write_text("sp3.txt",
                       sp3_test::make_sp3(1, records(), [&](int16_t, int) { return turned; }));
  EXPECT_FALSE(failed(run_summary()));
  std::vector<std::vector<double>> rows = report_rows();
  ASSERT_EQ(rows.size(), 1u);
  // Longitude min, average, max 6 minutes of arc, width 0; latitude and
  // altitude unchanged by a turn about the polar axis.
  EXPECT_EQ(rows[0], (std::vector<double>{7, 0, 0, 0, 0, 6.0, 6.0, 6.0, 0, 0, 0, 0, 0}));
}

TEST_F(LlaRun, KeyWaitingAtTheStartEndsBeforeTheFirstSatellite) {
  // No sp3.txt: the run must not even open it.
  use_almanac({3, 5});
  scripted_push_key('x');
  EXPECT_FALSE(failed(run_lla_summary(session_)));
  EXPECT_EQ(scripted_take_output(), kTitle);
  EXPECT_FALSE(sp3_test::file_exists("SUMM_LLA.CSV"));
}

TEST_F(LlaRun, MissingSp3FileComesBackAtTheFirstSatellite) {
  use_almanac({3});
  const Failure failure = run_summary();
  EXPECT_EQ(failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(failure.file, "sp3.txt");
  EXPECT_EQ(failure.message, "\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  EXPECT_EQ(scripted_take_output(), kTitle);  // the screen is the caller's to show
}

TEST_F(LlaRun, ReportFileFailuresEndTheRunWithEveryFileClosed) {
  use_almanac({3, 5});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records()));
  std::filesystem::create_directory("SUMM_LLA.CSV");
  const long descriptors = open_descriptor_count();
  Failure failure = run_summary();
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.message, "\nCould not open SUMM_LLA.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), kTitle);
  EXPECT_EQ(open_descriptor_count(), descriptors);  // sp3.txt closed
  // The run under the screen counts no satellite done.
  const LlaSummaryResult result = summarise_almanac(table(), LlaRunHooks{}, console_note_sink());
  EXPECT_EQ(result.failure.kind, FailureKind::report_file);
  EXPECT_EQ(result.run.satellites_done, 0);
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(open_descriptor_count(), descriptors);

  std::filesystem::remove("SUMM_LLA.CSV");
  std::filesystem::create_symlink("/dev/full", "SUMM_LLA.CSV");
  failure = run_summary();
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.message, "\nCould not write SUMM_LLA.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), kTitle + kNotes);
  EXPECT_EQ(open_descriptor_count(), descriptors);  // sp3.txt and the report closed
}

// The run for a script: no hooks, so no stars, no spreadsheet note, no key
// test and no wait; the same rows and counts as the screen's run.
TEST_F(LlaRun, RunWithoutHooksWritesTheSameReportAndOnlyTheNotes) {
  use_almanac({3, 5, 9});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), [](int16_t prn, int i) {
                         if (prn == 3) return std::optional<Offset>();
                         if (prn == 5 && i == 1) return std::optional<Offset>(Offset{0, 0, 200.0});
                         return std::optional<Offset>(Offset{0, 0, 0});
                       }));
  EXPECT_FALSE(failed(run_summary()));
  const std::string screen_report = sp3_test::read_text("SUMM_LLA.CSV");
  scripted_take_output();
  std::filesystem::remove("SUMM_LLA.CSV");

  scripted_push_key('x');  // a key waiting would stop the screen's run at once
  const LlaSummaryResult result = summarise_almanac(table(), LlaRunHooks{}, console_note_sink());
  EXPECT_FALSE(failed(result.failure));
  EXPECT_EQ(sp3_test::read_text("SUMM_LLA.CSV"), screen_report);
  EXPECT_EQ(scripted_take_output(), "\a\nNOTE  --  PRN 3 not found in SP3 file...\n\a");
  EXPECT_EQ(result.run.satellites_done, 3);
  EXPECT_EQ(lla_threshold_lines(result.run),
            "\n  1 Satellite(s) exceeded 7 day, Latitude  Threshold");
}

// The SP3 file by another name: every message about it names it so, shown
// as file text.
TEST_F(LlaRun, AnSp3FileOfAnotherNameIsNamedInItsMessages) {
  use_almanac({3});
  session_.inputs.sp3 = "IGS final\x1b.sp3";
  Failure failure = run_summary();
  EXPECT_EQ(failure.file, "IGS final\x1b.sp3");
  EXPECT_EQ(failure.message,
            "\r\n< IGS final?.sp3 > File Not Found, Please see < _README_.TXT >\r\n");

  sp3_test::write_text("IGS final\x1b.sp3", "#cP2025  8 11\n*  2025 13 11  0  0  0.00000000\n");
  scripted_take_output();
  EXPECT_FALSE(failed(run_summary()));
  const std::string shown = scripted_take_output();
  EXPECT_NE(shown.find("\nWARNING  --  IGS final?.sp3 line 2: '*  2025 13 11  0  0  0.00000000' "
                       "is not a real date and time (epoch skipped)\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\nWARNING  --  IGS final?.sp3 holds no epoch line the program can "
                       "read...\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("sp3.txt"), std::string::npos) << shown;
}

// A gzip file cut short: the rows of the epochs before the damage are
// written, and the warning comes after the run's lines, before the closing
// prompt. The run for a script gives the same rows and the damage.
TEST_F(LlaRun, ADamagedCompressedFileKeepsTheRowsBeforeItAndWarnsAfterThem) {
  std::vector<int16_t> prns;
  for (int16_t prn = 1; prn <= 24; ++prn) prns.push_back(prn);
  use_almanac(prns);
  // 96 epochs of 24 satellites, some 140 KB of text: more than one of
  // libarchive's blocks of 64 KiB.
  const std::string text = sp3_test::make_sp3(96, records());
  ASSERT_GT(text.size(), size_t{130000});
  std::string bytes;
  std::string error;
  ASSERT_TRUE(
      make_examples::compressed_form(text, make_examples::Compression::gzip, &bytes, &error))
      << error;
  sp3_test::write_text("sp3.txt", bytes.substr(0, bytes.size() * 3 / 4));
  EXPECT_FALSE(failed(run_summary()));
  const std::string shown = scripted_take_output();
  const std::string warning =
      "\a\nWARNING  --  sp3.txt ended early: gzip data damaged or cut short";
  const size_t at = shown.find(warning);
  ASSERT_NE(at, std::string::npos) << shown;
  EXPECT_EQ(shown.rfind(kPressKey), shown.size() - kPressKey.size());
  EXPECT_LT(at, shown.size() - kPressKey.size());
  // Every satellite done (a star each); the one whose position line the
  // cut fell before has that last epoch counted as not in the file.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '*'), 24) << shown;
  // A row for every satellite, of fewer samples than the whole file's.
  const std::vector<std::vector<double>> rows = report_rows();
  EXPECT_EQ(rows.size(), 24u);
  const std::string report = sp3_test::read_text("SUMM_LLA.CSV");
  const size_t samples_at = report.find(" x 15 min samples per satellite");
  ASSERT_NE(samples_at, std::string::npos);
  const int samples = std::stoi(report.substr(report.rfind('\n', samples_at) + 1));
  EXPECT_GT(samples, 0);
  EXPECT_LT(samples, 96);

  const LlaSummaryResult result = summarise_almanac(table(), LlaRunHooks{}, console_note_sink());
  EXPECT_FALSE(failed(result.failure));
  EXPECT_EQ(result.damage.file, "sp3.txt");
  EXPECT_EQ(result.damage.message.rfind("ended early: gzip data damaged or cut short", 0), 0u);
  // The whole file has none.
  sp3_test::write_text("sp3.txt", bytes);
  EXPECT_FALSE(failed(summarise_almanac(table(), LlaRunHooks{}, console_note_sink()).damage));
}

}  // namespace
