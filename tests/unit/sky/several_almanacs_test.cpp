// Several almanac tables loaded side by side: nothing about one almanac
// lives in the program between calls, so two real almanacs of the same week
// give, computed in turn and interleaved, exactly what each gives alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/session.h"
#include "orbit/calendar.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "sky/sky_view.h"
#include "sp3/lla_summary.h"
#include "support/reader_support.h"
#include "support/work_folder.h"

namespace {

const std::string kData = GPSALM_DATA_DIR;
// The almanacs of GPS week 2379 with toa 147456 s and 319488 s, and the IGS
// final orbits of the first day.
const std::string kMonday = kData + "/yuma_w2379_toa147456.txt";
const std::string kWednesday = kData + "/yuma_w2379_toa319488.txt";
const std::string kOrbits = kData + "/sp3c_igs_w2379_day1_20250811.sp3";

AlmanacTable load(const std::string& path) {
  const AlmanacReading reading = load_almanac_from(path, 2025);
  EXPECT_FALSE(failed(reading.failure)) << path;
  return reading.table;
}

bool same_view(const SkyView& a, const SkyView& b) {
  if (a.above_horizon != b.above_horizon || a.above_mask != b.above_mask) return false;
  for (int i = 0; i < a.above_horizon; ++i) {
    const SkySatellite& x = a.satellites[i];
    const SkySatellite& y = b.satellites[i];
    if (x.prn != y.prn || x.azimuth_degrees != y.azimuth_degrees ||
        x.elevation_degrees != y.elevation_degrees || x.range_km != y.range_km) {
      return false;
    }
  }
  return a.dop.valid == b.dop.valid && a.dop.pdop == b.dop.pdop && a.dop.gdop == b.dop.gdop;
}

class SeveralAlmanacs : public WorkFolderTest {};

TEST_F(SeveralAlmanacs, TwoRealAlmanacsComputedSideBySideGiveWhatEachGivesAlone) {
  const AlmanacTable monday = load(kMonday);
  const AlmanacTable wednesday = load(kWednesday);
  ASSERT_EQ(monday.count, 31);
  ASSERT_EQ(wednesday.count, 31);
  const EcefPosition site = geodetic_to_ecef(GeodeticPosition{12.8789, 49.1442, 666.0});
  const GpsTime noon = gps_time_from_calendar(2025, 8, 11, 12, 0, 0.0);

  // Alone, then interleaved with the other table.
  const SkyView monday_alone = compute_sky_view(monday, site, noon, 10.0);
  const SkyView wednesday_alone = compute_sky_view(wednesday, site, noon, 10.0);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(same_view(compute_sky_view(wednesday, site, noon, 10.0), wednesday_alone));
    EXPECT_TRUE(same_view(compute_sky_view(monday, site, noon, 10.0), monday_alone));
  }
  // The two almanacs are two different predictions of the same sky.
  EXPECT_FALSE(same_view(monday_alone, wednesday_alone));
  EXPECT_EQ(monday_alone.above_horizon, wednesday_alone.above_horizon);

  // Each table's age is its own: Monday noon is 129600 s into the week,
  // before both toas (exact: whole seconds over 86400).
  EXPECT_DOUBLE_EQ(almanac_age_at(monday, noon), (129600.0 - 147456.0) / 86400.0);
  EXPECT_DOUBLE_EQ(almanac_age_at(wednesday, noon), (129600.0 - 319488.0) / 86400.0);

  // Position by position, one record of each table in turn.
  for (int slot = 0; slot < monday.count; ++slot) {
    const SatellitePosition a = satellite_position(monday.records[slot], noon.seconds_of_week,
                                                   static_cast<int16_t>(noon.week));
    const SatellitePosition b = satellite_position(wednesday.records[slot], noon.seconds_of_week,
                                                   static_cast<int16_t>(noon.week));
    const SatellitePosition again = satellite_position(monday.records[slot], noon.seconds_of_week,
                                                       static_cast<int16_t>(noon.week));
    EXPECT_EQ(a.ecef.x, again.ecef.x);
    EXPECT_EQ(a.almanac_age_days, again.almanac_age_days);
    EXPECT_NE(a.almanac_age_days, b.almanac_age_days);
  }
}

// Key 8's run against one SP3 file for each table in turn: the rows of each
// run are those of the same table run alone, and the two almanacs' rows differ.
TEST_F(SeveralAlmanacs, KeyEightRunsForEachTableInOneProcessAreIndependent) {
  std::filesystem::copy_file(kOrbits, "sp3.txt");
  const AlmanacTable monday = load(kMonday);
  const AlmanacTable wednesday = load(kWednesday);
  const auto report_of = [](const AlmanacTable& table) {
    std::filesystem::remove("SUMM_LLA.CSV");
    const LlaSummaryResult result = summarise_almanac(table, LlaRunHooks{}, silent_note_sink());
    EXPECT_FALSE(failed(result.failure));
    EXPECT_EQ(result.run.satellites_done, table.count);
    return read_text("SUMM_LLA.CSV");
  };
  const std::string monday_alone = report_of(monday);
  const std::string wednesday_alone = report_of(wednesday);
  EXPECT_EQ(report_of(monday), monday_alone);
  EXPECT_EQ(report_of(wednesday), wednesday_alone);
  EXPECT_NE(monday_alone, wednesday_alone);
  EXPECT_NE(monday_alone.find("Almanac Epoch 0.707 days in future"), std::string::npos)
      << monday_alone.substr(0, 200);
}

}  // namespace
