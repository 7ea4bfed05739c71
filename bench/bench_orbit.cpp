// The orbit core per call, and one refresh of the live display's computation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "fixtures/almanac_prn01_w2379.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"

namespace {

constexpr int kSatellites = 32;
// A site near Boulder, Colorado (about 40.0 N, 105.3 W, 1650 m), ECEF metres.
constexpr EcefPosition kSite = {-1288160.0, -4720800.0, 4079620.0};

// A full constellation as a real almanac gives it: PRN 1 of week 2379 put
// into six planes 60 degrees apart, small eccentricities, satellites spread
// along each plane.
struct Constellation {
  AlmanacRecord records[kSatellites];
};

Constellation make_constellation() {
  Constellation constellation{};
  for (int slot = 0; slot < kSatellites; ++slot) {
    AlmanacRecord& record = constellation.records[slot];
    const int plane = slot % 6;
    const int in_plane = slot / 6;
    record = fixtures::prn01_week2379();
    record.prn = static_cast<int16_t>(slot + 1);
    record.eccentricity = 0.002 + 0.0005 * slot;
    record.sqrt_a = 5153.6 + 0.01 * slot;
    record.inclination = 0.9599 + 0.001 * (plane - 3);
    record.right_ascension_rate = -8.0e-09;
    record.right_ascension = -3.0 + 1.0472 * plane;
    record.arg_of_perigee = -2.5 + 0.16 * slot;
    record.mean_anomaly = -3.0 + 1.1 * in_plane + 0.3 * plane;
    record.af0 = 1e-4;
    record.af1 = 0.0;
  }
  return constellation;
}

const Constellation kConstellation = make_constellation();
const GpsTime kStart = gps_time_from_calendar(2025, 8, 11, 12, 0, 0.0);

void BM_satellite_position(benchmark::State& state) {
  double seconds_of_week = kStart.seconds_of_week;
  int slot = 0;
  for (auto _ : state) {
    EcefPosition position = satellite_position(kConstellation.records[slot], seconds_of_week,
                                               static_cast<int16_t>(kStart.week));
    benchmark::DoNotOptimize(position);
    slot = (slot + 1) % kSatellites;
    seconds_of_week += 1.0;
  }
}
BENCHMARK(BM_satellite_position);

void BM_azimuth_elevation(benchmark::State& state) {
  EcefPosition positions[kSatellites];
  for (int slot = 0; slot < kSatellites; ++slot) {
    positions[slot] = satellite_position(kConstellation.records[slot], kStart.seconds_of_week,
                                         static_cast<int16_t>(kStart.week));
  }
  int slot = 0;
  for (auto _ : state) {
    double azimuth = 0.0;
    double elevation = 0.0;
    benchmark::DoNotOptimize(azimuth_elevation(positions[slot], kSite, &azimuth, &elevation));
    benchmark::DoNotOptimize(azimuth);
    benchmark::DoNotOptimize(elevation);
    slot = (slot + 1) % kSatellites;
  }
}
BENCHMARK(BM_azimuth_elevation);

// At satellite positions, as the LLA summary converts them.
void BM_ecef_to_geodetic(benchmark::State& state) {
  EcefPosition positions[kSatellites];
  for (int slot = 0; slot < kSatellites; ++slot) {
    positions[slot] = satellite_position(kConstellation.records[slot], kStart.seconds_of_week,
                                         static_cast<int16_t>(kStart.week));
  }
  int slot = 0;
  for (auto _ : state) {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    const EcefPosition& p = positions[slot];
    benchmark::DoNotOptimize(ecef_to_geodetic(p.x, p.y, p.z, &latitude, &longitude, &height));
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
    benchmark::DoNotOptimize(height);
    slot = (slot + 1) % kSatellites;
  }
}
BENCHMARK(BM_ecef_to_geodetic);

// One second of the live display: every satellite's position, azimuth and
// elevation at one GPS time.
void BM_refresh_32_satellites(benchmark::State& state) {
  double seconds_of_week = kStart.seconds_of_week;
  for (auto _ : state) {
    int visible = 0;
    for (int slot = 0; slot < kSatellites; ++slot) {
      const EcefPosition position = satellite_position(
          kConstellation.records[slot], seconds_of_week, static_cast<int16_t>(kStart.week));
      double azimuth = 0.0;
      double elevation = 0.0;
      if (azimuth_elevation(position, kSite, &azimuth, &elevation) == 1 && elevation > 0.0) {
        ++visible;
      }
    }
    benchmark::DoNotOptimize(visible);
    seconds_of_week += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * kSatellites);
}
BENCHMARK(BM_refresh_32_satellites);

}  // namespace

BENCHMARK_MAIN();
