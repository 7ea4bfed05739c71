// Menu key 8 over a seven-day, five-minute, 32-satellite SP3 file (64,512
// samples), in the process: the run as the screen runs it, the run for
// scripts, the per-satellite re-reading path it replaced (the reference copy
// in tests/reference), and the floors: plain fgets reads of the file, 32
// times and once. scripts/bench also runs bench_sp3_runs, which times the
// whole program in a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/almanac.h"
#include "input/failure.h"
#include "platform/scripted.h"
#include "reference/lla_rereading_path.h"
#include "sp3/lla_summary.h"

namespace {

// A scratch folder holding the generated ALMANAC.TXT and sp3.txt, made once.
void prepare_inputs() {
  static bool ready = false;
  if (ready) return;
  char folder[] = "/tmp/gpsalm-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  std::string command = std::string(GPSALM_MAKE_EXAMPLES) +
                        " --bench-sp3 sp3.txt --bench-almanac ALMANAC.TXT >/dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  scripted_reset();
  if (failed(read_almanac_file(2026))) std::abort();
  scripted_take_output();
  ready = true;
}

// The floor: `times` plain C reads of sp3.txt with fgets.
void plain_reads(benchmark::State& state, int times) {
  prepare_inputs();
  for (auto _ : state) {
    long lines = 0;
    char line[190];
    for (int k = 0; k < times; ++k) {
      std::FILE* file = std::fopen("sp3.txt", "r");
      while (std::fgets(line, sizeof line, file) != nullptr) ++lines;
      std::fclose(file);
    }
    benchmark::DoNotOptimize(lines);
  }
}
void BM_PlainFgets32Reads(benchmark::State& state) { plain_reads(state, 32); }
void BM_PlainFgetsOneRead(benchmark::State& state) { plain_reads(state, 1); }
BENCHMARK(BM_PlainFgets32Reads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFgetsOneRead)->Unit(benchmark::kMillisecond);

// Runs `summary` once per iteration with the report file removed between.
template <typename Summary>
void summary_runs(benchmark::State& state, Summary summary) {
  prepare_inputs();
  for (auto _ : state) {
    scripted_reset();
    scripted_push_key('x', 1);  // not waiting during the run; read by a closing prompt
    if (failed(summary())) std::abort();
    state.PauseTiming();
    scripted_take_output();
    std::remove("SUMM_LLA.CSV");
    state.ResumeTiming();
  }
  state.counters["samples"] = lla_stats.sample_count * 32;
}

// The whole run of key 8 on its screen: the file read once for every satellite.
void BM_LlaSummaryRun(benchmark::State& state) {
  summary_runs(state, [] { return run_lla_summary(); });
}
BENCHMARK(BM_LlaSummaryRun)->Unit(benchmark::kMillisecond);

// The same run without its screen (no key test, stars or note), as a
// command for scripts runs it.
void BM_LlaSummaryWithoutScreen(benchmark::State& state) {
  summary_runs(state, [] { return summarise_almanac(LlaRunHooks{}); });
}
BENCHMARK(BM_LlaSummaryWithoutScreen)->Unit(benchmark::kMillisecond);

// Before: the screen's run by the per-satellite re-reading path.
void BM_LlaSummaryRereadingPath(benchmark::State& state) {
  summary_runs(state, [] { return reference::run_lla_summary_rereading(); });
}
BENCHMARK(BM_LlaSummaryRereadingPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
