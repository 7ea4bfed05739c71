// The sky plot and the plan: one frame of the live sky plot with its DOP for
// a 32-satellite almanac, and the 24-hour plan of 144 steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_constellation.h"
#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "support/scripted_platform.h"
#include "screens/plan_chart.h"
#include "screens/sky_plot.h"
#include "screens/sky_plot_frame.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"

namespace {

constexpr int kSatellites = kBenchSatellites;

AlmanacTable constellation() {
  AlmanacRecord records[kSatellites];
  for (int slot = 0; slot < kSatellites; ++slot) records[slot] = bench_constellation_record(slot);
  return almanac_table_of(records, kSatellites);
}

// Near Boulder, Colorado, the PC clock on local standard time (UTC-6).
SiteConfig boulder() {
  SiteConfig site{};
  std::snprintf(site.name, sizeof site.name, "Boulder");
  site.position = GeodeticPosition{-105.27, 40.01, 1655.0};
  site.local_to_utc_hours = -6.0;
  site.local_to_utc_seconds = -21600;
  site.gps_utc_seconds = 18;
  site.ecef = geodetic_to_ecef(site.position);
  return site;
}

const int64_t kStart = calendar_seconds(2025, 8, 11, 12, 0, 0);

Session set_up() {
  scripted_reset();
  Session session;
  session.almanac = constellation();
  session.site = boulder();
  return session;
}

// One second of the sky plot: 32 positions, azimuths and elevations, the DOP
// of those above the mask, the frame composed and written (to the scripted
// console, whose text is taken and dropped).
void sky_plot_frame(benchmark::State& state, bool utf8) {
  const Session session = set_up();
  SkyBackground background;
  int64_t clock = kStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(draw_sky_plot_refresh(
        session, clock, kDefaultMaskDegrees, kSkyPlotColumns, kSkyPlotRows, utf8, &background));
    benchmark::DoNotOptimize(scripted_take_output());
    ++clock;
  }
}
void BM_sky_plot_frame_ascii(benchmark::State& state) { sky_plot_frame(state, false); }
void BM_sky_plot_frame_utf8(benchmark::State& state) { sky_plot_frame(state, true); }
BENCHMARK(BM_sky_plot_frame_ascii);
BENCHMARK(BM_sky_plot_frame_utf8);

// The composition alone with all 32 satellites above the horizon, the most
// labels a frame can place.
void BM_sky_frame_32_labels(benchmark::State& state) {
  std::vector<SkySatellite> sky;
  for (int k = 0; k < kSatellites; ++k) {
    // Spread round the sky by the golden angle, from the horizon up.
    sky.push_back(
        SkySatellite{static_cast<int16_t>(k + 1), std::fmod(k * 137.508, 360.0), 2.0 + 2.7 * k});
  }
  const SkyPlotInput input{sky.data(),
                           kSatellites,
                           "PC Local Time = Mon Aug 11 12:00:00 2025",
                           "GPS Week 2379           Secs 151218",
                           kSatellites,
                           DopFigures{true, 1.6, 1.4, 0.8, 1.1},
                           kDefaultMaskDegrees,
                           kSkyPlotColumns,
                           kSkyPlotRows,
                           true};
  SkyFrame frame;
  SkyBackground background;
  for (auto _ : state) {
    compose_sky_frame(input, &frame, &background);
    benchmark::DoNotOptimize(frame.lines.data());
  }
}
BENCHMARK(BM_sky_frame_32_labels);

// The 24-hour plan: 144 steps of 32 satellites with their DOP, the PLAN.CSV
// lines and the chart.
void BM_day_plan(benchmark::State& state) {
  const Session session = set_up();
  VisibilityPlan plan;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compute_visibility_plan(session.almanac, session.site, kStart,
                                                     kDefaultMaskDegrees, kPlanDaySteps, &plan));
    const std::vector<std::string> lines = plan_csv_lines(plan);
    const std::vector<std::string> chart = compose_plan_chart(plan, true);
    benchmark::DoNotOptimize(lines.data());
    benchmark::DoNotOptimize(chart.data());
  }
  state.SetItemsProcessed(state.iterations() * kPlanDaySteps * kSatellites);
}
BENCHMARK(BM_day_plan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
