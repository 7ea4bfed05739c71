// Menu keys 8 and 9 on real almanac and precise-orbit pairs (see the data
// folder's SOURCES.md for their provenance and measured agreement).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "screens/lla_summary_screen.h"
#include "screens/xyz_screen.h"
#include "sp3_test_support.h"
#include "support/scripted_platform.h"

namespace {

const std::string kData = GPSALM_DATA_DIR;

struct Pair {
  const char* name;
  const char* almanac;
  const char* sp3;
  int16_t pc_year;  // resolves the almanac's 10-bit week to the true week
  int epochs;
  const char* interval;  // the file's epoch interval as SUMM_LLA.CSV names it
  // Largest 3-D distance in km of any almanac satellite from its precise
  // position over the file, as measured for SOURCES.md.
  double max_distance_km;
};

const Pair kPairs[] = {
    {"A1", "yuma_w2379_toa147456.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2025, 96, "15 min",
     2.16},
    {"A1'", "yuma_w2379_toa147456.txt", "sp3d_cod_mgex_w2379_day1_20250811.sp3", 2025, 289,
     "5 min", 2.16},
    {"A2", "yuma_w2379_toa319488.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2025, 96, "15 min",
     3.72},
    {"B", "yuma_w2086_toa503808_crlf.txt", "sp3c_igs_w2087_day2_20200107.sp3", 2025, 96,
     "15 min", 6.28},
    {"C", "yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2005, 96,
     "15 min", 2.42},
    {"D", "yuma_w2156_toa061440.txt", "sp3c_grg_w2155_day3_20210428.sp3", 2025, 288, "5 min",
     10.22},
};

class Sp3RealData : public sp3_test::ReportTest {
 protected:
  // Loads the pair's almanac into the table and links its SP3 file as sp3.txt.
  void use_pair(const Pair& pair) {
    std::error_code ignored;
    std::filesystem::remove("sp3.txt", ignored);
    std::filesystem::create_symlink(kData + "/" + pair.sp3, "sp3.txt");
    TextFile* file = open_text_file((kData + "/" + pair.almanac).c_str(), "r");
    ASSERT_NE(file, nullptr) << pair.almanac;
    const AlmanacReading reading = read_almanac(file, pair.pc_year, console_note_sink());
    close_text_file(file);
    ASSERT_FALSE(failed(reading.failure)) << reading.failure.message;
    session_.almanac = reading.table;
    scripted_take_output();
  }
};

TEST_F(Sp3RealData, LlaSummaryGivesARowPerSatelliteWithinTheThreshold) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    std::filesystem::remove("SUMM_LLA.CSV");
    use_pair(pair);
    scripted_push_key('x', 1);
    ASSERT_FALSE(failed(run_lla_summary(session_)));
    std::string output = scripted_take_output();
    EXPECT_EQ(output.find("Threshold"), std::string::npos) << output;
    EXPECT_EQ(output.find("NOTE"), std::string::npos) << output;

    std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"));
    ASSERT_EQ(lines.size(), 6u + static_cast<size_t>(table().count));
    EXPECT_EQ(lines[2], std::to_string(pair.epochs) + " x " + pair.interval +
                            " samples per satellite");
    // A satellite r km out moves its sub-satellite point by d/r radians at
    // most for a d km position error; altitude by d km at most.
    const double radius_km = 26000.0;
    const double max_minutes = pair.max_distance_km / radius_km * 180.0 / 3.14159 * 60.0;
    for (int slot = 0; slot < table().count; ++slot) {
      std::vector<double> row = sp3_test::numbers_of(lines[6 + slot]);
      ASSERT_EQ(row.size(), 13u);
      EXPECT_EQ(row[0], table().records[slot].prn);
      for (int width : {4, 8}) {
        EXPECT_LT(row[width], 0.09 * 60.0) << "PRN " << row[0];
        // Width is at most twice the largest error; 1.05 allows for the
        // printed rounding and the radius taken low.
        EXPECT_LT(row[width], 2.0 * max_minutes * 1.05) << "PRN " << row[0];
      }
      EXPECT_LT(std::fabs(row[9]), pair.max_distance_km * 1.05) << "PRN " << row[0];
      EXPECT_LT(std::fabs(row[11]), pair.max_distance_km * 1.05) << "PRN " << row[0];
    }
  }
}

TEST_F(Sp3RealData, XyzExportGivesARowPerEpochWithinAFewKilometres) {
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    std::filesystem::remove("DIFF_XYZ.CSV");
    use_pair(pair);
    const int16_t prn = table().records[0].prn;
    scripted_push_answer(std::to_string(prn));
    scripted_push_answer("");
    scripted_push_key('x', 1);
    ASSERT_FALSE(failed(run_xyz_difference(session_)));
    EXPECT_NE(scripted_take_output().find(" " + std::to_string(pair.epochs) + " lines saved\n"),
              std::string::npos);

    std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("DIFF_XYZ.CSV"));
    ASSERT_EQ(lines.size(), 3u + static_cast<size_t>(pair.epochs));
    EXPECT_EQ(lines[0], "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN " +
                            std::to_string(prn));
    for (size_t i = 3; i < lines.size(); ++i) {
      std::vector<double> row = sp3_test::numbers_of(lines[i]);
      ASSERT_EQ(row.size(), 4u) << lines[i];
      const double distance = std::sqrt(row[1] * row[1] + row[2] * row[2] + row[3] * row[3]);
      // The measured largest distance, with 1% for this model's 14-digit pi
      // and six printed decimals.
      EXPECT_LT(distance, pair.max_distance_km * 1.01) << lines[i];
    }
  }
}

TEST_F(Sp3RealData, ZeroPositionLinesAreSkippedAndCounted) {
  // PG27 of this IGS rapid file is valid up to 14:15 (58 epochs), then zeros
  // to the end of the day (38 epochs). No almanac of that week exists, so an
  // almanac entry of the right week stands in; only the row count and the
  // warning matter here.
  std::filesystem::create_symlink(kData + "/sp3c_igr_w2035_day4_20190110_zerolines.sp3",
                                  "sp3.txt");
  AlmanacRecord entry = sp3_test::test_record(27);
  entry.week = 2035;
  set_almanac({entry});
  scripted_push_answer("27");
  scripted_push_answer("");
  scripted_push_key('x', 1);
  ASSERT_FALSE(failed(run_xyz_difference(session_)));
  std::string output = scripted_take_output();
  EXPECT_NE(output.find("\a\nWARNING  --  PRN 27: 58 of 96 epochs used, 38 without valid data in "
                        "SP3 file skipped\n 58 lines saved\n"),
            std::string::npos)
      << output;
  std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("DIFF_XYZ.CSV"));
  ASSERT_EQ(lines.size(), 3u + 58u);
  EXPECT_EQ(lines.back().substr(0, 24), "Thu Jan 10 14:15:00 2019");
}

TEST_F(Sp3RealData, OldNumericFilesWithoutEofLineAndOddSeconds) {
  // SIO 1992: numeric identifiers, epochs at odd seconds, no EOF line; NGA
  // 2025: SP3-a with a velocity line after each position line.
  const struct {
    const char* sp3;
    int16_t prn;
    int16_t week;
    int epochs;
    const char* first_date;
  } cases[] = {
      {"sp3_noversion_sio_w649_19920615.sp3", 2, 649, 148, "Mon Jun 15 08:37:29 1992"},
      {"sp3a_nga_w2373_day5_20250704.sp3", 1, 2373, 96, "Fri Jul 04 00:00:00 2025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sp3);
    std::error_code ignored;
    std::filesystem::remove("sp3.txt", ignored);
    std::filesystem::remove("DIFF_XYZ.CSV", ignored);
    std::filesystem::create_symlink(kData + "/" + c.sp3, "sp3.txt");
    AlmanacRecord entry = sp3_test::test_record(c.prn);
    entry.week = c.week;
    set_almanac({entry});
    scripted_push_answer(std::to_string(c.prn));
    scripted_push_answer("");
    scripted_push_key('x', 1);
    ASSERT_FALSE(failed(run_xyz_difference(session_)));
    scripted_take_output();
    std::vector<std::string> lines = sp3_test::lines_of(sp3_test::read_text("DIFF_XYZ.CSV"));
    ASSERT_EQ(lines.size(), 3u + static_cast<size_t>(c.epochs));
    EXPECT_EQ(lines[3].substr(0, 24), c.first_date);
  }
}

}  // namespace
