// Almanac orbits against precise orbits: real YUMA almanacs read by the
// program's reader, positions at every epoch of a real SP3 file of the same
// days, and the 3-D distance to the precise position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"
#include "support/scripted_platform.h"
#include "support/reader_support.h"

namespace {

const std::string kDataDir = GPSALM_DATA_DIR;
constexpr int kMaxPrn = 32;

// One SP3 epoch: its date and time (GPS time) and the GPS positions, km.
struct Sp3Epoch {
  int year, month, day, hour, minute;
  double seconds;
  bool present[kMaxPrn + 1];
  double x[kMaxPrn + 1], y[kMaxPrn + 1], z[kMaxPrn + 1];
};

// GPS PRN of an SP3 position line ("PG05" or the numeric "P  5" / "P05"), or
// 0 for another system's satellite.
int sp3_gps_prn(const char* line) {
  const char system = line[1];
  if (system == 'G') return std::atoi(std::string(line + 2, 2).c_str());
  if (system == ' ' || (system >= '0' && system <= '9')) {
    return std::atoi(std::string(line + 1, 3).c_str());
  }
  return 0;
}

// Epoch lines ('*') and GPS position lines ('P') of an SP3 file, any version.
std::vector<Sp3Epoch> read_sp3(const std::string& path) {
  std::vector<Sp3Epoch> epochs;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return epochs;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '*') {
      Sp3Epoch epoch{};
      if (std::sscanf(line + 1, "%d %d %d %d %d %lf", &epoch.year, &epoch.month, &epoch.day,
                      &epoch.hour, &epoch.minute, &epoch.seconds) == 6) {
        epochs.push_back(epoch);
      }
    } else if (line[0] == 'P' && !epochs.empty() && std::string(line).size() > 4) {
      const int prn = sp3_gps_prn(line);
      if (prn < 1 || prn > kMaxPrn) continue;
      double x = 0.0, y = 0.0, z = 0.0;
      if (std::sscanf(line + 4, "%lf %lf %lf", &x, &y, &z) != 3) continue;
      if (x == 0.0 && y == 0.0 && z == 0.0) continue;  // no position at this epoch
      Sp3Epoch& epoch = epochs.back();
      epoch.present[prn] = true;
      epoch.x[prn] = x;
      epoch.y[prn] = y;
      epoch.z[prn] = z;
    }
  }
  std::fclose(file);
  return epochs;
}

// Loads a YUMA file into `table` with the program's reader; false when the
// file cannot be opened or the reader fails.
bool load_almanac(const std::string& path, int16_t year, AlmanacTable* table) {
  scripted_reset();
  const AlmanacReading reading = load_almanac_from(path, year);
  *table = reading.table;
  return !failed(reading.failure);
}

struct Agreement {
  std::vector<double> distances_km;
  double max_km = 0.0;
  int max_prn = 0;
  int missing = 0;  // almanac PRN-epochs without a precise position
  double median_km() {
    std::vector<double> sorted = distances_km;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
  }
};

// Almanac position of every satellite of `table` at every SP3 epoch against
// the SP3 position.
Agreement compare(const AlmanacTable& table, const std::vector<Sp3Epoch>& epochs) {
  Agreement agreement;
  for (const Sp3Epoch& epoch : epochs) {
    const GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                epoch.minute, epoch.seconds);
    for (int slot = 0; slot < table.count; ++slot) {
      const AlmanacRecord& record = table.records[slot];
      if (record.prn < 1 || record.prn > kMaxPrn || !epoch.present[record.prn]) {
        ++agreement.missing;
        continue;
      }
      const EcefPosition position =
          satellite_position(record, time.seconds_of_week, static_cast<int16_t>(time.week)).ecef;
      const double dx = position.x / kMetresPerKilometre - epoch.x[record.prn];
      const double dy = position.y / kMetresPerKilometre - epoch.y[record.prn];
      const double dz = position.z / kMetresPerKilometre - epoch.z[record.prn];
      const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      agreement.distances_km.push_back(distance);
      if (distance > agreement.max_km) {
        agreement.max_km = distance;
        agreement.max_prn = record.prn;
      }
    }
  }
  return agreement;
}

// A pair's name as a test-report property name: "A1'" becomes "A1_prime".
std::string property_key(const char* name) {
  std::string key;
  for (const char* c = name; *c != '\0'; ++c)
    key += (*c == '\'') ? std::string("_prime") : std::string(1, *c);
  return key;
}

struct PairCase {
  const char* name;
  const char* yuma;
  const char* sp3;
  int16_t pc_year;  // a year that resolves the file week to the true week
  size_t samples;   // almanac PRNs times SP3 epochs
  double median_bound_km;
  double max_bound_km;
};

// Bounds: the measured median times 1.5, rounded; the almanac model drifts
// from the precise orbit by a few km a day away from toa, so 12 km bounds the
// worst satellite within five days. Measured (and independently, with Newton's
// method for Kepler): A1 0.93/2.16 km, A2 1.56/3.72, B 2.11/6.28, C 1.03/2.42,
// C' 1.48/4.43, D 3.93/10.22.
const PairCase kPairs[] = {
    {"A1", "yuma_w2379_toa147456.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2026, 2976, 1.4, 12.0},
    {"A1'", "yuma_w2379_toa147456.txt", "sp3d_cod_mgex_w2379_day1_20250811.sp3", 2026, 8959, 1.4,
     12.0},
    {"A2", "yuma_w2379_toa319488.txt", "sp3c_igs_w2379_day1_20250811.sp3", 2026, 2976, 2.3, 12.0},
    {"A2'", "yuma_w2379_toa319488.txt", "sp3d_cod_mgex_w2379_day1_20250811.sp3", 2026, 8959, 2.3,
     12.0},
    {"B", "yuma_w2086_toa503808_crlf.txt", "sp3c_igs_w2087_day2_20200107.sp3", 2026, 2976, 3.2,
     12.0},
    {"C", "yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2000, 2688, 1.5,
     12.0},
    {"C'", "yuma_w1043_toa589824_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2000, 2688, 2.2,
     12.0},
    {"D", "yuma_w2156_toa061440.txt", "sp3c_grg_w2155_day3_20210428.sp3", 2026, 8928, 5.9, 12.0},
};

class OrbitRealData : public ::testing::Test {};

TEST_F(OrbitRealData, AlmanacOrbitsAgreeWithPreciseOrbits) {
  for (const PairCase& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    AlmanacTable table{};
    ASSERT_TRUE(load_almanac(kDataDir + "/" + pair.yuma, pair.pc_year, &table)) << pair.yuma;
    const std::vector<Sp3Epoch> epochs = read_sp3(kDataDir + "/" + pair.sp3);
    ASSERT_FALSE(epochs.empty()) << pair.sp3;
    Agreement agreement = compare(table, epochs);
    EXPECT_EQ(agreement.missing, 0);
    EXPECT_EQ(agreement.distances_km.size(), pair.samples);
    if (agreement.distances_km.empty()) continue;
    const double median = agreement.median_km();
    std::printf("[ pair %-3s ] %zu samples, median %.3f km, max %.3f km (PRN %d)\n", pair.name,
                agreement.distances_km.size(), median, agreement.max_km, agreement.max_prn);
    const std::string key = property_key(pair.name);
    RecordProperty(key + "_median_km", std::to_string(median));
    RecordProperty(key + "_max_km", std::to_string(agreement.max_km));
    EXPECT_LT(median, pair.median_bound_km);
    EXPECT_LT(agreement.max_km, pair.max_bound_km);
  }
}

// Wrong matches, to show the comparison tells them apart: an almanac 38 days
// away from the precise orbit, and one resolved to the wrong 1024-week era.
TEST_F(OrbitRealData, MismatchedPairsAreFarApart) {
  const struct {
    const char* name;
    const char* yuma;
    const char* sp3;
    int16_t pc_year;
    double median_above_km;
  } controls[] = {
      {"38 days apart", "yuma_w2379_toa147456.txt", "sp3a_nga_w2373_day5_20250704.sp3", 2026, 20.0},
      {"wrong week era", "yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3", 2026,
       10000.0},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.name);
    AlmanacTable table{};
    ASSERT_TRUE(load_almanac(kDataDir + "/" + control.yuma, control.pc_year, &table));
    Agreement agreement = compare(table, read_sp3(kDataDir + "/" + control.sp3));
    ASSERT_FALSE(agreement.distances_km.empty());
    EXPECT_GT(agreement.median_km(), control.median_above_km);
  }
}

}  // namespace
