// Menu key 8 over a seven-day, five-minute, 32-satellite SP3 file (64,512
// samples), against its floor: reading and classifying the same file 32 times,
// as the summary does once per satellite.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/almanac.h"
#include "input/failure.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"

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

// The floor: 32 reads of the file in 189-character pieces.
void BM_Bare32Reads(benchmark::State& state) {
  prepare_inputs();
  for (auto _ : state) {
    size_t pieces = 0;
    for (int satellite = 0; satellite < 32; ++satellite) {
      TextFile* file = open_text_file("sp3.txt", "r");
      while (read_text_line(file, sp3_line, kSp3ReadLimit)) ++pieces;
      close_text_file(file);
    }
    benchmark::DoNotOptimize(pieces);
  }
}
BENCHMARK(BM_Bare32Reads)->Unit(benchmark::kMillisecond);

// The floor with each piece classified as the reader does it.
void BM_Bare32ReadsClassified(benchmark::State& state) {
  prepare_inputs();
  for (auto _ : state) {
    long matches = 0;
    for (int16_t prn = 1; prn <= 32; ++prn) {
      TextFile* file = open_text_file("sp3.txt", "r");
      while (read_text_line(file, sp3_line, kSp3ReadLimit)) {
        if (sp3_line[0] == '*') ++matches;
        if (sp3_line[0] == 'P' && sp3_line_prn(sp3_line) == prn) ++matches;
      }
      close_text_file(file);
    }
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_Bare32ReadsClassified)->Unit(benchmark::kMillisecond);

// The whole run of key 8 on its screen: every satellite read, compared and reported.
void BM_LlaSummaryRun(benchmark::State& state) {
  prepare_inputs();
  for (auto _ : state) {
    scripted_reset();
    scripted_push_key('x', 1);  // not waiting during the run; read by its closing prompt
    if (failed(run_lla_summary())) std::abort();
    state.PauseTiming();
    scripted_take_output();
    std::remove("SUMM_LLA.CSV");
    state.ResumeTiming();
  }
  state.counters["samples"] = lla_stats.sample_count * 32;
}
BENCHMARK(BM_LlaSummaryRun)->Unit(benchmark::kMillisecond);

// The same run without its screen (no key test, stars or note), as a
// command for scripts runs it.
void BM_LlaSummaryWithoutScreen(benchmark::State& state) {
  prepare_inputs();
  for (auto _ : state) {
    scripted_reset();
    if (failed(summarise_almanac(LlaRunHooks{}))) std::abort();
    state.PauseTiming();
    scripted_take_output();
    std::remove("SUMM_LLA.CSV");
    state.ResumeTiming();
  }
  state.counters["samples"] = lla_stats.sample_count * 32;
}
BENCHMARK(BM_LlaSummaryWithoutScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
