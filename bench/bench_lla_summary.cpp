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

#include "common/failure.h"
#include "common/notes.h"
#include "input/almanac.h"
#include "input/session.h"
#include "reference/lla_rereading_path.h"
#include "screens/lla_summary_screen.h"
#include "sp3/lla_summary.h"
#include "support/scripted_platform.h"

namespace {

// Samples a run compares: 2016 epochs of 32 satellites.
constexpr double kSamplesPerRun = 2016.0 * 32;

// A scratch folder holding the generated ALMANAC.TXT and sp3.txt, made once,
// and the session the runs read.
const Session& prepare_inputs() {
  static Session session;
  static bool ready = false;
  if (ready) return session;
  char folder[] = "/tmp/gpsalm-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  std::string command = std::string(GPSALM_MAKE_EXAMPLES) +
                        " --bench-sp3 sp3.txt --bench-almanac ALMANAC.TXT >/dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  scripted_reset();
  const AlmanacReading reading = read_almanac_file(2026, silent_note_sink());
  if (failed(reading.failure)) std::abort();
  session.almanac = reading.table;
  scripted_take_output();
  ready = true;
  return session;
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

// Runs `summary` (session -> Failure) once per iteration with the report
// file removed between.
template <typename Summary>
void summary_runs(benchmark::State& state, Summary summary) {
  const Session& session = prepare_inputs();
  for (auto _ : state) {
    scripted_reset();
    scripted_push_key('x', 1);  // not waiting during the run; read by a closing prompt
    if (failed(summary(session))) std::abort();
    state.PauseTiming();
    scripted_take_output();
    std::remove("SUMM_LLA.CSV");
    state.ResumeTiming();
  }
  state.counters["samples"] = kSamplesPerRun;
}

// The whole run of key 8 on its screen: the file read once for every satellite.
void BM_LlaSummaryRun(benchmark::State& state) {
  summary_runs(state, [](const Session& session) { return run_lla_summary(session); });
}
BENCHMARK(BM_LlaSummaryRun)->Unit(benchmark::kMillisecond);

// The same run without its screen (no key test, stars or note), as a
// command for scripts runs it.
void BM_LlaSummaryWithoutScreen(benchmark::State& state) {
  summary_runs(state, [](const Session& session) {
    return summarise_almanac(session.almanac, LlaRunHooks{}, silent_note_sink()).failure;
  });
}
BENCHMARK(BM_LlaSummaryWithoutScreen)->Unit(benchmark::kMillisecond);

// Before: the screen's run by the per-satellite re-reading path.
void BM_LlaSummaryRereadingPath(benchmark::State& state) {
  summary_runs(
      state, [](const Session& session) { return reference::run_lla_summary_rereading(session); });
}
BENCHMARK(BM_LlaSummaryRereadingPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
