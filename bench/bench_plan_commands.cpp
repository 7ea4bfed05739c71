// gpsalm plan and gpsalm passes as a script runs them, on the example set
// (31 satellites at Wettzell, the example day):
//   - `plan --hours 168` with a 36-point horizon against the same plan
//     without one (the mask at each satellite's azimuth the larger of the
//     elevation mask and the horizon there);
//   - `passes --hours 24` (the passes of every satellite over a day, found
//     to the second).
// Processor time (user + system, from wait4) of the whole process, start-up
// and reading included; runs are interleaved and the minimum of each kept.
//
// Fails (exit 1) when the plan with the horizon takes more than 1.2 times
// the plan without it, or the passes 20 ms or more.
//   bench_plan_commands [--runs N]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

namespace fs = std::filesystem;

constexpr double kHorizonPassMark = 1.2;       // plan with a horizon / without
constexpr double kPassesLimitSeconds = 0.020;  // passes over 24 hours
constexpr const char* kStart = "2026-12-24 12:00:00";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_plan_commands: %s\n", what.c_str());
  std::exit(2);
}

// Processor time of the program with `args` in `dir`, its output, errors
// and input /dev/null; it must end with exit code 0.
double run(const std::string& dir, const std::vector<std::string>& args) {
  return bench_process::run_gpsalm(dir, args, false, fail).cpu_seconds;
}

std::string make_folder() {
  std::string pattern = (fs::temp_directory_path() / "gpsalm-bench-plan-").string() + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  return pattern;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) fail("cannot write " + path.string());
}

// Thirty-six points, every 10 degrees, a ridge of trees and roofs from 5 to
// 25 degrees (the sky core benchmark's).
std::string ridge() {
  std::string file;
  for (int k = 0; k < 36; ++k) {
    file += std::to_string(10 * k) + " " +
            std::to_string(5.0 + 20.0 * std::fabs(std::sin(k * 0.7))) + "\n";
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg.rfind("--benchmark", 0) == 0) {
      // scripts/bench passes Google Benchmark's options to every program.
    } else {
      std::fprintf(stderr, "usage: bench_plan_commands [--runs N]\n");
      return 2;
    }
  }
  const std::string dir = make_folder();
  for (const char* name : {"ALMANAC.TXT", "SITE.TXT"}) {
    fs::copy_file(fs::path(GPSALM_EXAMPLES_DIR) / name, fs::path(dir) / name);
  }
  write_file(fs::path(dir) / "ridge.txt", ridge());

  const std::vector<std::string> plan = {"plan", "--at", kStart, "--hours", "168"};
  std::vector<std::string> plan_horizon = plan;
  plan_horizon.insert(plan_horizon.end(), {"--horizon", "ridge.txt"});
  const std::vector<std::string> passes = {"passes", "--at", kStart, "--hours", "24"};
  double best_plan = 1e9;
  double best_plan_horizon = 1e9;
  double best_passes = 1e9;
  for (int k = 0; k < runs; ++k) {
    best_plan = std::min(best_plan, run(dir, plan));
    best_plan_horizon = std::min(best_plan_horizon, run(dir, plan_horizon));
    best_passes = std::min(best_passes, run(dir, passes));
  }
  fs::remove_all(dir);

  const double ratio = best_plan_horizon / best_plan;
  std::printf("processor time, minimum of %d interleaved runs (user + system):\n", runs);
  std::printf("  gpsalm plan --hours 168                        %8.2f ms\n", best_plan * 1e3);
  std::printf("  gpsalm plan --hours 168, a 36-point horizon    %8.2f ms  (%.3f times)\n",
              best_plan_horizon * 1e3, ratio);
  std::printf("  gpsalm passes --hours 24                       %8.2f ms\n", best_passes * 1e3);
  bool passed = true;
  if (ratio > kHorizonPassMark) {
    std::printf("FAIL: the horizon costs more than %.1f times the plan without it\n",
                kHorizonPassMark);
    passed = false;
  }
  if (best_passes >= kPassesLimitSeconds) {
    std::printf("FAIL: passes over 24 hours take %.0f ms or more\n", kPassesLimitSeconds * 1e3);
    passed = false;
  }
  return passed ? 0 : 1;
}
