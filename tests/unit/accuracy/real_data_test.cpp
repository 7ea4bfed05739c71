// The accuracy run on the real pairs of tests/data: each pair alone, in one
// bin covering its ages, gives the median and maximum its SOURCES.md gives
// from an independent computation; the mean radial error is negative for
// every satellite; a 2019 almanac against the orbits of 2000 is a wrong-era
// pair; and every file of the folder is recognised for what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "compressed_form.h"
#include "accuracy/file_comparison.h"
#include "accuracy/orbit_frame.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

const std::string kDataDir = GPSALM_DATA_DIR;

struct PairCase {
  const char* name;
  const char* yuma;
  const char* sp3;
  uint64_t samples;
  uint64_t satellites;  // almanac records, all in the SP3 file
  double median_km;     // tests/data/SOURCES.md
  double max_km;
  int max_prn;         // the PRN of the maximum,
  int max_prn_or = 0;  // or this one: two satellites share it to 0.01 km
};

// clang-format off
const PairCase kPairs[] = {
    {"A1", "yuma_w2379_toa147456.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2976, 31, 0.93, 2.16, 26},
    {"A2", "yuma_w2379_toa319488.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2976, 31, 1.56, 3.72, 19, 22},
    {"B", "yuma_w2086_toa503808_crlf.txt", "sp3c_igs_w2087_day2_20200107.sp3", 2976, 31, 2.11, 6.28, 23},
    {"C", "yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2688, 28, 1.03, 2.42, 19, 22},
    {"C'", "yuma_w1043_toa589824_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2688, 28, 1.48, 4.43, 25},
    {"D", "yuma_w2156_toa061440.txt", "sp3c_grg_w2155_day3_20210428.sp3", 8928, 31, 3.93, 10.22, 15},
};
// clang-format on

// One almanac against one SP3 file, in the single bin [-5, 5).
FileComparison compare_pair(const char* yuma, const char* sp3) {
  scripted_reset();
  std::vector<AlmanacInput> almanacs(1);
  EXPECT_FALSE(failed(read_almanac_input(kDataDir + "/" + yuma, &almanacs[0]))) << yuma;
  Sp3Orbits orbits;
  EXPECT_TRUE(read_sp3_orbits(kDataDir + "/" + sp3, &orbits)) << sp3;
  return compare_sp3_file(orbits, almanacs, AccuracySettings{AgeBins{{-5, 5}}, 400});
}

TEST(AccuracyRealData, EachPairAloneGivesTheMedianAndMaximumOfItsSources) {
  for (const PairCase& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    const FileComparison comparison = compare_pair(pair.yuma, pair.sp3);
    ASSERT_EQ(comparison.totals.per_bin.size(), 1u);
    const BinFigures figures = bin_figures(comparison.totals.per_bin[0]);
    EXPECT_EQ(figures.samples, pair.samples);
    EXPECT_EQ(comparison.totals.outside, 0u);
    // Every almanac PRN is in the SP3 file: a satellite-pair each, one bin.
    EXPECT_EQ(figures.pairs, pair.satellites);
    EXPECT_EQ(comparison.pairs.size(), pair.satellites);
    // SOURCES.md rounds to 0.01 km; the median comes from the histogram,
    // within 1 % of the exact one.
    EXPECT_NEAR(figures.median, pair.median_km, 0.01 + 0.01 * pair.median_km);
    // The maximum is exact: only the rounding of SOURCES.md.
    EXPECT_NEAR(figures.max, pair.max_km, 0.005);
    const auto largest = std::max_element(
        comparison.pairs.begin(), comparison.pairs.end(),
        [](const SatellitePair& a, const SatellitePair& b) { return a.max_3d_km < b.max_3d_km; });
    ASSERT_NE(largest, comparison.pairs.end());
    EXPECT_NEAR(largest->max_3d_km, pair.max_km, 0.005);  // as above
    EXPECT_TRUE(largest->prn == pair.max_prn || largest->prn == pair.max_prn_or) << largest->prn;
  }
}

TEST(AccuracyRealData, TheMeanRadialErrorIsNegativeForEverySatellite) {
  double lowest = 0.0, highest = -1.0;
  for (const PairCase& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    const FileComparison comparison = compare_pair(pair.yuma, pair.sp3);
    for (const SatellitePair& satellite : comparison.pairs) {
      EXPECT_LT(satellite.radial_mean_km, 0.0) << "PRN " << satellite.prn;
      if (lowest == 0.0 || satellite.radial_mean_km < lowest) lowest = satellite.radial_mean_km;
      highest = std::max(highest, satellite.radial_mean_km);
    }
    if (std::string(pair.name) == "A1") {
      // About -0.53 km, measured with an independent model; the sum is
      // exact to the millimetre.
      EXPECT_NEAR(bin_figures(comparison.totals.per_bin[0]).radial_mean, -0.53, 0.005);
    }
  }
  // -0.74 to -0.39 km over every satellite of every pair, to 0.01 km.
  EXPECT_NEAR(lowest, -0.74, 0.01);
  EXPECT_NEAR(highest, -0.39, 0.01);
}

TEST(AccuracyRealData, AnAlmanacOf2019AgainstTheOrbitsOf2000IsOfAnotherEra) {
  const FileComparison comparison =
      compare_pair("yuma_w2063_toa319488.txt", "sp3a_igs_w1043_day4_20000106.sp3");
  ASSERT_EQ(comparison.totals.wrong_era.size(), 1u);
  EXPECT_EQ(comparison.totals.wrong_era[0].almanac, kDataDir + "/yuma_w2063_toa319488.txt");
  // The median of 41,389 km that the independent model gives (to 1 km).
  EXPECT_NEAR(comparison.totals.wrong_era[0].median_km, 41389, 1.0);
  EXPECT_TRUE(comparison.pairs.empty());
  EXPECT_EQ(comparison.totals.per_bin[0].samples, 0u);
  // File week 15 resolves to week 1039 against 2000-01-06, 4 weeks away.
  EXPECT_EQ(nearest_full_week(15, 319488, int64_t{1043} * 604800 + 4 * 86400), 1039);
}

TEST(AccuracyRealData, EveryFileOfTheFolderIsRecognisedByItsContent) {
  for (const char* name : {"yuma_w2379_toa147456.txt", "yuma_w1043_toa503808_crlf.txt",
                           "yuma_w2156_2sats_noheader.txt", "yuma_qzss_w2039_4sats_prn193to199.txt",
                           "yuma_w2063_truncated_lastrecord.txt"}) {
    EXPECT_EQ(recognise_input(kDataDir + "/" + name), InputKind::almanac) << name;
  }
  for (const char* name :
       {"sp3c_igs_w2379_day1_20250811.sp3", "sp3d_cod_mgex_w2379_day1_20250811.sp3",
        "sp3a_nga_w2373_day5_20250704.sp3", "sp3_noversion_sio_w649_19920615.sp3"}) {
    EXPECT_EQ(recognise_input(kDataDir + "/" + name), InputKind::sp3) << name;
  }
  EXPECT_EQ(recognise_input(kDataDir + "/SOURCES.md"), InputKind::neither);
  EXPECT_EQ(recognise_input(kDataDir + "/no such file"), InputKind::unreadable);
}

class AccuracyInputs : public WorkFolderTest {};

// SEM almanacs, and every compressed form of an almanac or an SP3 file, by
// content whatever their names; a compressed SP3 file cut short gives its
// epochs before the damage and says so last.
TEST_F(AccuracyInputs, SemAndCompressedFilesAreRecognisedAndRead) {
  const std::string sem = kDataDir + "/sem_w387_toa589824_30sats.al3";
  EXPECT_EQ(recognise_input(sem), InputKind::almanac);
  AlmanacInput almanac;
  ASSERT_FALSE(failed(read_almanac_input(sem, &almanac)));
  ASSERT_EQ(almanac.records.size(), 30u);
  EXPECT_EQ(almanac.records[0].week, 387);  // the file week, for the run to resolve
  EXPECT_EQ(almanac.records[3].prn, 4);
  EXPECT_EQ(almanac.records[3].health, 63);
  EXPECT_TRUE(almanac.damage.empty());

  const struct {
    const char* file;
    InputKind kind;
  } files[] = {{"yuma_w2379_toa147456.txt", InputKind::almanac},
               {"sem_w398_toa061440.al3", InputKind::almanac},
               {"sp3c_igs_w2379_day1_20250811.sp3", InputKind::sp3},
               {"SOURCES.md", InputKind::neither}};
  for (const auto& f : files) {
    for (make_examples::Compression compression : make_examples::kCompressions) {
      SCOPED_TRACE(std::string(f.file) + " " + make_examples::compression_name(compression));
      std::string bytes;
      std::string error;
      ASSERT_TRUE(make_examples::compressed_form(read_text(kDataDir + "/" + f.file), compression,
                                                 &bytes, &error));
      write_text("input", bytes);
      EXPECT_EQ(recognise_input("input"), f.kind);
    }
  }

  std::string bytes;
  std::string error;
  const std::string sp3 = kDataDir + "/sp3c_igs_w2379_day1_20250811.sp3";
  ASSERT_TRUE(make_examples::compressed_form(read_text(sp3), make_examples::Compression::gzip,
                                             &bytes, &error));
  write_text("cut.sp3.gz", bytes.substr(0, bytes.size() / 2));
  Sp3Orbits whole;
  Sp3Orbits cut;
  ASSERT_TRUE(read_sp3_orbits(sp3, &whole));
  ASSERT_TRUE(read_sp3_orbits("cut.sp3.gz", &cut));
  EXPECT_GT(cut.epochs.size(), 0u);
  EXPECT_LT(cut.epochs.size(), whole.epochs.size());
  EXPECT_EQ(std::vector<int64_t>(whole.epochs.begin(), whole.epochs.begin() + cut.epochs.size()),
            cut.epochs);
  ASSERT_FALSE(cut.notes.empty());
  EXPECT_TRUE(is_ended_early_note(cut.notes.back())) << cut.notes.back();
  EXPECT_EQ(cut.notes.back().rfind("ended early: gzip data damaged or cut short", 0), 0u);
  EXPECT_TRUE(whole.notes.empty());
  EXPECT_FALSE(is_ended_early_note("line 52: '*  2026 13 24' is not a real date"));
}

TEST(AccuracyRealData, AnSp3FileIsReadOnceWithItsGpsPositionsOnly) {
  Sp3Orbits cod;
  ASSERT_TRUE(read_sp3_orbits(kDataDir + "/sp3d_cod_mgex_w2379_day1_20250811.sp3", &cod));
  EXPECT_EQ(cod.epochs.size(), 289u);
  EXPECT_EQ(cod.tracks.size(), 31u);  // of 121 satellites of five systems
  Sp3Orbits zero_lines;
  ASSERT_TRUE(
      read_sp3_orbits(kDataDir + "/sp3c_igr_w2035_day4_20190110_zerolines.sp3", &zero_lines));
  const auto prn27 = std::find_if(zero_lines.tracks.begin(), zero_lines.tracks.end(),
                                  [](const Sp3Track& t) { return t.prn == 27; });
  ASSERT_NE(prn27, zero_lines.tracks.end());
  // Valid up to 14:15, then 38 epochs of 0.000000 lines.
  EXPECT_EQ(std::count(prn27->valid.begin(), prn27->valid.end(), kValidPosition), 96 - 38);
  EXPECT_EQ(std::count(prn27->valid.begin(), prn27->valid.end(), kInvalidLine), 38);
}

}  // namespace
