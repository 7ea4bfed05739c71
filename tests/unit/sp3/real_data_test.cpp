// Menu keys 8 and 9 on real almanac and precise-orbit pairs (see the data
// folder's SOURCES.md for their provenance and measured agreement).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "input/almanac.h"
#include "screens/lla_summary_screen.h"
#include "screens/xyz_screen.h"
#include "support/sp3_test_support.h"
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

// clang-format off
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
// clang-format on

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
    EXPECT_EQ(lines[2],
              std::to_string(pair.epochs) + " x " + pair.interval + " samples per satellite");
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
  std::filesystem::create_symlink(kData + "/sp3c_igr_w2035_day4_20190110_zerolines.sp3", "sp3.txt");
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

// ---------------------------------------------------------------------------
// One bad position line in a real file: that epoch skipped for that
// satellite, and nothing else changed

// The real pair A1 as text, and variants of its SP3 file around one epoch.
std::string real_sp3_text() {
  return sp3_test::read_text(kData + "/sp3c_igs_w2379_day1_20250811.sp3");
}

// The text with each line of epoch `epoch` (0 for the first) passed to
// `edit`, which gives its replacement ("" drops it); the epoch line itself
// is passed too.
template <typename Edit>
std::string edit_epoch(const std::string& text, int epoch, Edit edit) {
  std::istringstream in(text);
  std::string out;
  int seen = -1;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '*') ++seen;
    if (seen == epoch && line.rfind("EOF", 0) != 0) {
      const std::string replaced = edit(line);
      if (!replaced.empty()) out += replaced + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// The epoch whose PG05 line the variants change: 10:00, mid-file.
constexpr int kBadEpoch = 40;

std::string with_zero_position(const std::string& text) {
  return edit_epoch(text, kBadEpoch, [](const std::string& line) {
    if (line.rfind("PG05", 0) != 0) return line;
    return "PG05      0.000000      0.000000      0.000000" + line.substr(46);
  });
}

std::string without_position_line(const std::string& text) {
  return edit_epoch(text, kBadEpoch, [](const std::string& line) {
    return line.rfind("PG05", 0) == 0 ? std::string() : line;
  });
}

std::string without_epoch(const std::string& text) {
  return edit_epoch(text, kBadEpoch, [](const std::string&) { return std::string(); });
}

class Sp3RealDataOneBadLine : public Sp3RealData {
 protected:
  void SetUp() override {
    Sp3RealData::SetUp();
    use_pair(kPairs[0]);
    std::filesystem::remove("sp3.txt");
    clean_ = real_sp3_text();
    ASSERT_EQ(table().records[0].prn, 1);  // PRN 5 is not the header's satellite
  }

  struct Run {
    std::string screen;
    std::vector<std::string> lines;  // of the report
  };
  // Key 9 for PRN 5 over `sp3`.
  Run export_prn5(const std::string& sp3) {
    sp3_test::write_text("sp3.txt", sp3);
    std::filesystem::remove("DIFF_XYZ.CSV");
    scripted_reset();
    scripted_push_answer("5");
    scripted_push_answer("");
    scripted_push_key('x', 1);
    EXPECT_FALSE(failed(run_xyz_difference(session_)));
    return {scripted_take_output(), sp3_test::lines_of(sp3_test::read_text("DIFF_XYZ.CSV"))};
  }
  // Key 8 over `sp3`.
  Run summary(const std::string& sp3) {
    sp3_test::write_text("sp3.txt", sp3);
    std::filesystem::remove("SUMM_LLA.CSV");
    scripted_reset();
    scripted_push_key('x', 1);
    EXPECT_FALSE(failed(run_lla_summary(session_)));
    return {scripted_take_output(), sp3_test::lines_of(sp3_test::read_text("SUMM_LLA.CSV"))};
  }

  // The clean file with PRN 5's position at one epoch made bad, each way,
  // and the warning that names it (bell first, up to its line feed).
  struct BadLine {
    const char* name;
    std::string sp3;
    std::string warning;
  };
  std::vector<BadLine> bad_lines() const {
    return {
        {"zeros", with_zero_position(clean_),
         "\a\nWARNING  --  PRN 5: 95 of 96 epochs used, 1 without valid data in SP3 file "
         "skipped\n"},
        {"line removed", without_position_line(clean_),
         "\a\nWARNING  --  PRN 5: 95 of 96 epochs used, 1 not in SP3 file skipped\n"},
    };
  }

  std::string clean_;
};

TEST_F(Sp3RealDataOneBadLine, KeyNineWritesEveryOtherEpochsRowAsTheCleanFileDoes) {
  const Run clean = export_prn5(clean_);
  ASSERT_EQ(clean.lines.size(), 3u + 96u);
  std::vector<std::string> expected = clean.lines;
  expected.erase(expected.begin() + 3 + kBadEpoch);
  ASSERT_EQ(clean.lines[3 + kBadEpoch].substr(0, 24), "Mon Aug 11 10:00:00 2025");
  for (const BadLine& c : bad_lines()) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.sp3, clean_);
    const Run run = export_prn5(c.sp3);
    EXPECT_EQ(run.lines, expected);
    EXPECT_NE(run.screen.find(c.warning + " 95 lines saved\n"), std::string::npos) << run.screen;
  }
}

TEST_F(Sp3RealDataOneBadLine, KeyEightRowIsTheCleanFilesWithoutThatSample) {
  const Run clean = summary(clean_);
  // The whole epoch removed: every satellite without that sample.
  const Run oracle = summary(without_epoch(clean_));
  ASSERT_EQ(clean.lines.size(), 6u + 31u);
  ASSERT_EQ(oracle.lines.size(), 6u + 31u);
  const size_t row5 = 6 + 4;  // PRN 1, 2, 3, 4, then 5
  ASSERT_EQ(clean.lines[row5].substr(0, 4), "  5,");
  ASSERT_NE(clean.lines[row5], oracle.lines[row5]) << "the sample changes the row";
  for (const BadLine& c : bad_lines()) {
    SCOPED_TRACE(c.name);
    const Run run = summary(c.sp3);
    ASSERT_EQ(run.lines.size(), clean.lines.size());
    for (size_t i = 0; i < run.lines.size(); ++i) {
      // The header (its count that of PRN 1, 96) and every other satellite
      // as in the clean file; PRN 5 as without that epoch.
      EXPECT_EQ(run.lines[i], i == row5 ? oracle.lines[i] : clean.lines[i]) << "line " << i;
    }
    EXPECT_EQ(run.lines[2], "96 x 15 min samples per satellite");
    // The warning, once, in PRN 5's place: after the fourth star.
    // The next satellite's star follows it.
    EXPECT_EQ(run.screen.find(c.warning + "*"), run.screen.find("****") + 4) << run.screen;
    EXPECT_EQ(run.screen.find("WARNING"), run.screen.rfind("WARNING")) << run.screen;
  }
}

// ---------------------------------------------------------------------------
// An epoch line that is not a real date, or that repeats the epoch before it

// The number of the line of epoch `epoch` (0 for the first) in `text`.
int line_of_epoch(const std::string& text, int epoch) {
  std::istringstream in(text);
  int number = 0;
  int seen = -1;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line[0] == '*' && ++seen == epoch) return number;
  }
  return -1;
}

// Epoch kBadEpoch's line with month 13, and its whole block written twice.
std::string with_month_13(const std::string& text) {
  return edit_epoch(text, kBadEpoch, [](const std::string& line) {
    return line[0] == '*' ? "*  2025 13 11 10  0  0.00000000" : line;
  });
}
std::string with_epoch_twice(const std::string& text) {
  std::string block;
  edit_epoch(text, kBadEpoch, [&](const std::string& line) {
    block += line + "\n";
    return line;
  });
  const size_t at = text.find(block);
  return text.substr(0, at) + block + text.substr(at);
}

const std::string kMonth13Problem =
    "'*  2025 13 11 10  0  0.00000000' is not a real date and time (epoch skipped)";
const std::string kRepeatProblem =
    "'*  2025  8 11 10  0  0.00000000' repeats the epoch before it (read once)";

TEST_F(Sp3RealDataOneBadLine, AnEpochThatIsNoRealDateIsNotComparedAndNamedOnce) {
  const std::string sp3 = with_month_13(clean_);
  const std::string line = "line " + std::to_string(line_of_epoch(clean_, kBadEpoch)) + ": ";
  ASSERT_EQ(line, "line 1303: ");
  const std::string warning = "\a\nWARNING  --  sp3.txt " + line + kMonth13Problem + "\n";

  // Key 9: the clean file's rows without that epoch's.
  std::vector<std::string> rows = export_prn5(clean_).lines;
  rows.erase(rows.begin() + 3 + kBadEpoch);
  const Run xyz = export_prn5(sp3);
  EXPECT_EQ(xyz.lines, rows);
  EXPECT_EQ(xyz.screen.find(warning), xyz.screen.find("require > ") + 10) << xyz.screen;
  EXPECT_EQ(xyz.screen.find("WARNING"), xyz.screen.rfind("WARNING")) << xyz.screen;

  // Key 8: the report of the file without that epoch, each row of 95
  // samples; the warning once, before the first satellite's star.
  const Run lla = summary(sp3);
  EXPECT_EQ(lla.lines, summary(without_epoch(clean_)).lines);
  EXPECT_EQ(lla.lines[2], "95 x 15 min samples per satellite");
  EXPECT_EQ(lla.screen.find(warning), lla.screen.find("for all SV's\n\n") + 14) << lla.screen;
  EXPECT_EQ(lla.screen.find("WARNING"), lla.screen.rfind("WARNING")) << lla.screen;
  EXPECT_EQ(lla.screen.find("Threshold"), std::string::npos) << lla.screen;

  // The accuracy command's reader: the epoch and its lines passed over, named.
  sp3_test::write_text("clean.sp3", clean_);
  sp3_test::write_text("bad.sp3", sp3);
  Sp3Orbits clean_orbits;
  Sp3Orbits bad_orbits;
  ASSERT_TRUE(read_sp3_orbits("clean.sp3", &clean_orbits));
  ASSERT_TRUE(read_sp3_orbits("bad.sp3", &bad_orbits));
  EXPECT_EQ(clean_orbits.notes, std::vector<std::string>{});
  EXPECT_EQ(bad_orbits.notes, std::vector<std::string>{line + kMonth13Problem});
  std::vector<int64_t> epochs = clean_orbits.epochs;
  epochs.erase(epochs.begin() + kBadEpoch);
  EXPECT_EQ(bad_orbits.epochs, epochs);
  ASSERT_EQ(bad_orbits.tracks.size(), clean_orbits.tracks.size());
  for (size_t t = 0; t < bad_orbits.tracks.size(); ++t) {
    std::vector<double> x = clean_orbits.tracks[t].x;
    x.erase(x.begin() + kBadEpoch);
    EXPECT_EQ(bad_orbits.tracks[t].x, x) << "PRN " << bad_orbits.tracks[t].prn;
  }
}

TEST_F(Sp3RealDataOneBadLine, AnEpochWrittenTwiceIsReadOnceWithANote) {
  const std::string sp3 = with_epoch_twice(clean_);
  ASSERT_EQ(sp3.size(), clean_.size() + (clean_.find("*  2025  8 11 10 15") -
                                         clean_.find("*  2025  8 11 10  0")));
  const std::string line = "line " + std::to_string(line_of_epoch(sp3, kBadEpoch + 1)) + ": ";
  const std::string note = "\a\nNOTE  --  sp3.txt " + line + kRepeatProblem + "\n";

  const Run clean_xyz = export_prn5(clean_);
  const Run xyz = export_prn5(sp3);
  EXPECT_EQ(xyz.lines, clean_xyz.lines);
  EXPECT_NE(xyz.screen.find(note + " 96 lines saved\n"), std::string::npos) << xyz.screen;

  const Run clean_lla = summary(clean_);
  const Run lla = summary(sp3);
  EXPECT_EQ(lla.lines, clean_lla.lines);
  EXPECT_EQ(lla.screen.find(note), lla.screen.find("for all SV's\n\n") + 14) << lla.screen;
  EXPECT_EQ(lla.screen.find("NOTE"), lla.screen.rfind("NOTE")) << lla.screen;

  sp3_test::write_text("clean.sp3", clean_);
  sp3_test::write_text("twice.sp3", sp3);
  Sp3Orbits clean_orbits;
  Sp3Orbits twice_orbits;
  ASSERT_TRUE(read_sp3_orbits("clean.sp3", &clean_orbits));
  ASSERT_TRUE(read_sp3_orbits("twice.sp3", &twice_orbits));
  EXPECT_EQ(twice_orbits.notes, std::vector<std::string>{line + kRepeatProblem});
  EXPECT_EQ(twice_orbits.epochs, clean_orbits.epochs);
  ASSERT_EQ(twice_orbits.tracks.size(), clean_orbits.tracks.size());
  for (size_t t = 0; t < twice_orbits.tracks.size(); ++t) {
    EXPECT_EQ(twice_orbits.tracks[t].x, clean_orbits.tracks[t].x);
    EXPECT_EQ(twice_orbits.tracks[t].valid, clean_orbits.tracks[t].valid);
  }
}

}  // namespace
