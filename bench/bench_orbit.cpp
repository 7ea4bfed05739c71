// The orbit core per call, and one refresh of the live display's computation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench_constellation.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"

namespace {

constexpr int kSatellites = kBenchSatellites;
// A site near Boulder, Colorado (about 40.0 N, 105.3 W, 1650 m), ECEF metres.
constexpr EcefPosition kSite = {-1288160.0, -4720800.0, 4079620.0};

struct Constellation {
  AlmanacRecord records[kSatellites];
};

// Slot k holds PRN k + 1, so records[0] is PRN 1 and records[31] is PRN 32.
Constellation make_constellation() {
  Constellation constellation{};
  for (int slot = 0; slot < kSatellites; ++slot) {
    constellation.records[slot] = bench_constellation_record(slot);
  }
  return constellation;
}

// Built once before main runs and only read afterwards, so the benchmarks share it without
// affecting one another.
const Constellation kConstellation = make_constellation();
const GpsTime kStart = gps_time_from_calendar(2025, 8, 11, 12, 0, 0.0);

// Times one call per iteration, taking the satellites in turn so that the figure averages over the
// whole constellation rather than one orbit.
void BM_satellite_position(benchmark::State& state) {
  double seconds_of_week = kStart.seconds_of_week;
  int slot = 0;
  for (auto _ : state) {
    SatellitePosition position = satellite_position(kConstellation.records[slot], seconds_of_week,
                                                    static_cast<int16_t>(kStart.week));
    // Without this the compiler could drop the call, as nothing else reads the result.
    benchmark::DoNotOptimize(position);
    slot = (slot + 1) % kSatellites;
    // Slot 0 comes round again after 32 iterations, but 32 seconds later, so its input is not
    // repeated.
    seconds_of_week += 1.0;
  }
}
BENCHMARK(BM_satellite_position);

// Every satellite's position at kStart.
struct Positions {
  EcefPosition at[kSatellites];
};

// Keeps only the ECEF part of each result, which is all the two conversion benchmarks take as
// input.
Positions positions_at_start() {
  Positions positions{};
  for (int slot = 0; slot < kSatellites; ++slot) {
    positions.at[slot] = satellite_position(kConstellation.records[slot], kStart.seconds_of_week,
                                            static_cast<int16_t>(kStart.week))
                             .ecef;
  }
  return positions;
}

void BM_azimuth_elevation(benchmark::State& state) {
  // Computed ahead of the loop, so the orbit work stays out of the measured time.
  const Positions positions = positions_at_start();
  int slot = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(azimuth_elevation(positions.at[slot], kSite));
    slot = (slot + 1) % kSatellites;
  }
}
BENCHMARK(BM_azimuth_elevation);

// At satellite positions, as the LLA summary converts them.
void BM_ecef_to_geodetic(benchmark::State& state) {
  const Positions positions = positions_at_start();
  int slot = 0;
  for (auto _ : state) {
    // A reference, so that no copy of the position is added to the timed work.
    const EcefPosition& p = positions.at[slot];
    benchmark::DoNotOptimize(ecef_to_geodetic(p.x, p.y, p.z));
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
      const SatellitePosition position = satellite_position(
          kConstellation.records[slot], seconds_of_week, static_cast<int16_t>(kStart.week));
      const AzimuthElevation angles = azimuth_elevation(position.ecef, kSite);
      // The elevation counts only when the status is 1, and a satellite at exactly 0 is not
      // visible.
      if (angles.status == 1 && angles.elevation > 0.0) ++visible;
    }
    benchmark::DoNotOptimize(visible);
    seconds_of_week += 1.0;
  }
  // An iteration covers all 32 satellites, so the rate is reported per satellite: 1000 iterations
  // count as 32,000 items.
  state.SetItemsProcessed(state.iterations() * kSatellites);
}
BENCHMARK(BM_refresh_32_satellites);

}  // namespace

BENCHMARK_MAIN();
