// The sky room's planning core: the passes of 32 satellites over 24 hours,
// and a week of plan steps with a 36-point horizon against the plain mask.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_constellation.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/constants.h"
#include "orbit/dop.h"
#include "orbit/gps_time.h"
#include "sky/horizon.h"
#include "sky/passes.h"

namespace {

constexpr int kSatellites = kBenchSatellites;
constexpr double kMaskDegrees = 10.0;
constexpr int64_t kDaySeconds = 86400;
// A week of ten-minute steps, the longest plan.
constexpr int kWeekSteps = 168 * 6;
constexpr int64_t kStepSeconds = 600;
// Near Boulder, Colorado, the PC clock on local standard time (UTC-6).
constexpr int32_t kLocalToUtcSeconds = -21600;
constexpr int32_t kGpsUtcSeconds = 18;

const int64_t kStart = calendar_seconds(2025, 8, 11, 12, 0, 0);

EcefPosition boulder() { return geodetic_to_ecef(GeodeticPosition{-105.27, 40.01, 1655.0}); }

std::vector<AlmanacRecord> constellation() {
  std::vector<AlmanacRecord> records;
  for (int slot = 0; slot < kSatellites; ++slot)
    records.push_back(bench_constellation_record(slot));
  return records;
}

// Thirty-six points, every 10 degrees, a ridge of trees and roofs from 5 to
// 25 degrees.
Horizon ridge() {
  std::string file;
  for (int k = 0; k < 36; ++k) {
    file += std::to_string(10 * k) + " " +
            std::to_string(5.0 + 20.0 * std::fabs(std::sin(k * 0.7))) + "\n";
  }
  return read_horizon_text(file).horizon;
}

// `gpsalm passes --hours 24`'s arithmetic: every satellite's passes, the
// samples below the mask passed over as the elevation rate bound allows.
void passes_of_a_day(benchmark::State& state, const Horizon& horizon) {
  const std::vector<AlmanacRecord> records = constellation();
  const EcefPosition site = boulder();
  size_t passes = 0;
  for (auto _ : state) {
    passes = 0;
    for (const AlmanacRecord& record : records) {
      const auto found = find_almanac_passes(record, site, kLocalToUtcSeconds, kGpsUtcSeconds,
                                             kMaskDegrees, horizon, kStart, kStart + kDaySeconds);
      passes += found ? found->size() : 0;
      benchmark::DoNotOptimize(found);
    }
  }
  state.counters["passes"] = static_cast<double>(passes);
}
void BM_passes_32_satellites_24_hours(benchmark::State& state) {
  passes_of_a_day(state, Horizon{});
}
void BM_passes_32_satellites_24_hours_horizon(benchmark::State& state) {
  passes_of_a_day(state, ridge());
}
// The same with every minute's sample taken: no rate bound.
void BM_passes_32_satellites_24_hours_every_minute(benchmark::State& state) {
  const std::vector<AlmanacRecord> records = constellation();
  const EcefPosition site = boulder();
  for (auto _ : state) {
    for (const AlmanacRecord& record : records) {
      benchmark::DoNotOptimize(find_passes(
          record.prn, look_angles_from_clock(record, site, kLocalToUtcSeconds, kGpsUtcSeconds),
          kMaskDegrees, Horizon{}, kStart, kStart + kDaySeconds));
    }
  }
}
BENCHMARK(BM_passes_32_satellites_24_hours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_passes_32_satellites_24_hours_every_minute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_passes_32_satellites_24_hours_horizon)->Unit(benchmark::kMillisecond);

// A week of plan steps as the plan computes them: each satellite's angles,
// the mask test, and the DOP of those above; with the plain mask
// (elevation above it) or with the horizon (above_mask_at).
void week_of_steps(benchmark::State& state, bool with_horizon) {
  const std::vector<AlmanacRecord> records = constellation();
  const EcefPosition site = boulder();
  const Horizon horizon = with_horizon ? ridge() : Horizon{};
  int64_t above_total = 0;
  for (auto _ : state) {
    above_total = 0;
    for (int step = 0; step < kWeekSteps; ++step) {
      const GpsTime gps =
          gps_time_from_clock(kStart + step * kStepSeconds, kLocalToUtcSeconds, kGpsUtcSeconds);
      EnuVector lines[kSatellites];
      int above = 0;
      for (const AlmanacRecord& record : records) {
        const std::optional<LookAngles> angles = almanac_look_angles(record, site, gps);
        if (!angles) continue;
        const bool visible =
            with_horizon
                ? above_mask_at(kMaskDegrees, horizon, angles->azimuth_deg, angles->elevation_deg)
                : angles->elevation_deg > kMaskDegrees;
        if (!visible) continue;
        const double az = degrees_to_radians(angles->azimuth_deg);
        const double el = degrees_to_radians(angles->elevation_deg);
        lines[above++] =
            EnuVector{std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)};
      }
      benchmark::DoNotOptimize(dilution_of_precision(lines, above));
      above_total += above;
    }
  }
  state.counters["above_per_step"] = static_cast<double>(above_total) / kWeekSteps;
}
void BM_week_of_steps_plain_mask(benchmark::State& state) { week_of_steps(state, false); }
void BM_week_of_steps_36_point_horizon(benchmark::State& state) { week_of_steps(state, true); }
BENCHMARK(BM_week_of_steps_plain_mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_week_of_steps_36_point_horizon)->Unit(benchmark::kMillisecond);

// The mask alone: the larger of the mask and a 36-point horizon's
// interpolation, at azimuths round the circle.
void BM_mask_at_36_point_horizon(benchmark::State& state) {
  const Horizon horizon = ridge();
  double azimuth = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mask_at(kMaskDegrees, horizon, azimuth));
    azimuth += 7.31;
    if (azimuth >= 360.0) azimuth -= 360.0;
  }
}
BENCHMARK(BM_mask_at_36_point_horizon);

}  // namespace

BENCHMARK_MAIN();
