// gpsalm accuracy over an archive of make_examples (28 daily 15-minute SP3
// files, 8 weekly almanacs, 32 satellites: 688,128 samples), as a user runs
// it, against key 8 without a terminal (gpsalm summary, the same code) on
// the seven-day benchmark pair (2016 epochs, 64,512 samples), in the same
// runs:
//   - processor time per sample (user + system, from wait4) of accuracy
//     -j 1 against that of the summary;
//   - wall time of accuracy -j 8 against -j 1;
//   - peak memory (ru_maxrss) of accuracy over 100 daily files.
// Runs are interleaved and the minimum of each is kept.
//
// Fails (exit 1) when a sample costs more than 1.3 times key 8's, when -j 8
// takes more than a fifth of -j 1's wall time on a machine of 8 or more
// cores (not checked on fewer), or when the 100 files take 64 MB or more.
//   bench_accuracy [--runs N]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCpuPerSamplePassMark = 1.3;  // accuracy / key 8, per sample
constexpr double kWallPassMark = 0.2;          // -j 8 / -j 1
constexpr int kCoresForTheWallMark = 8;
constexpr long kPeakMemoryLimitKb = 64 * 1024;
constexpr int kArchiveDays = 28;
constexpr int kArchiveAlmanacs = 8;
constexpr int kMemoryDays = 100;
constexpr double kKey8Samples = 2016.0 * 32.0;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_accuracy: %s\n", what.c_str());
  std::exit(2);
}

using bench_process::ProcessRun;

// The program with `args` in `dir`, its standard output kept.
ProcessRun run(const std::string& dir, const std::vector<std::string>& args) {
  return bench_process::run_gpsalm(dir, args, true, fail);
}

std::string make_folder(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / prefix).string() + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  return pattern;
}

void generate(const std::string& arguments) {
  const std::string command =
      std::string("'") + GPSALM_MAKE_EXAMPLES + "' " + arguments + " >/dev/null";
  if (std::system(command.c_str()) != 0) fail("make_examples failed: " + arguments);
}

// The archive's file names, sorted.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> accuracy_args(const char* threads, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"accuracy", "-j", threads};
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

// The samples of the table: its rows' second column.
double table_samples(const std::string& out) {
  double samples = 0.0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || (line[0] != '[' && line[0] != '(')) continue;
    const size_t close = line.find(')');
    samples += std::atof(line.c_str() + close + 1);
  }
  return samples;
}

double minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument == "--runs" && k + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++k]));
    } else if (argument.rfind("--benchmark", 0) == 0) {
      // scripts/bench passes Google Benchmark's options to every program.
    } else {
      fail("usage: bench_accuracy [--runs N]");
    }
  }
  const std::string key8 = make_folder("gpsalm-bench-key8-");
  generate("--bench-sp3 '" + key8 + "/sp3.txt' --bench-almanac '" + key8 + "/ALMANAC.TXT'");
  fs::copy_file(std::string(GPSALM_EXAMPLES_DIR) + "/SITE.TXT", key8 + "/SITE.TXT");
  const std::string archive = make_folder("gpsalm-bench-archive-");
  generate("--archive '" + archive + "' " + std::to_string(kArchiveDays) + " " +
           std::to_string(kArchiveAlmanacs));
  const std::vector<std::string> files = names_in(archive);

  std::vector<double> summary_cpu, one_cpu, one_wall, eight_cpu, eight_wall;
  double samples = 0.0;
  for (int r = 0; r < runs; ++r) {
    fs::remove(fs::path(key8) / "SUMM_LLA.CSV");
    summary_cpu.push_back(run(key8, {"summary"}).cpu_seconds);
    const ProcessRun one = run(archive, accuracy_args("1", files));
    one_cpu.push_back(one.cpu_seconds);
    one_wall.push_back(one.wall_seconds);
    const ProcessRun eight = run(archive, accuracy_args("8", files));
    eight_cpu.push_back(eight.cpu_seconds);
    eight_wall.push_back(eight.wall_seconds);
    samples = table_samples(one.output);
    if (one.output != eight.output) fail("-j 1 and -j 8 printed different tables");
  }
  if (samples <= 0.0) fail("the accuracy table holds no samples");

  const std::string large = make_folder("gpsalm-bench-100-");
  generate("--archive '" + large + "' " + std::to_string(kMemoryDays) + " " +
           std::to_string(kArchiveAlmanacs));
  const ProcessRun hundred = run(large, accuracy_args("8", names_in(large)));

  const double key8_per_sample = minimum(summary_cpu) / kKey8Samples;
  const double one_per_sample = minimum(one_cpu) / samples;
  const double wall_ratio = minimum(eight_wall) / minimum(one_wall);
  const unsigned cores = std::thread::hardware_concurrency();
  std::printf(
      "accuracy: %d daily SP3 files and %d almanacs of make_examples --archive, %.0f samples;\n"
      "key 8 (gpsalm summary): the seven-day benchmark pair, %.0f samples.\n"
      "Minimum of %d interleaved runs; processor time is user + system. %u cores.\n\n",
      kArchiveDays, kArchiveAlmanacs, samples, kKey8Samples, runs, cores);
  std::printf("  key 8, whole run                 %8.4f s   %6.3f us a sample\n",
              minimum(summary_cpu), key8_per_sample * 1e6);
  std::printf("  accuracy -j 1, processor time    %8.4f s   %6.3f us a sample   %.2fx key 8's\n",
              minimum(one_cpu), one_per_sample * 1e6, one_per_sample / key8_per_sample);
  std::printf("  accuracy -j 8, processor time    %8.4f s   %6.3f us a sample\n",
              minimum(eight_cpu), minimum(eight_cpu) / samples * 1e6);
  std::printf("  accuracy -j 1, wall time         %8.4f s\n", minimum(one_wall));
  std::printf("  accuracy -j 8, wall time         %8.4f s   %.3f of -j 1's\n", minimum(eight_wall),
              wall_ratio);
  std::printf(
      "  accuracy -j 8 over %d daily files: peak memory %.1f MB, wall %.3f s, %.2f s processor\n",
      kMemoryDays, static_cast<double>(hundred.peak_kb) / 1024.0, hundred.wall_seconds,
      hundred.cpu_seconds);

  fs::remove_all(key8);
  fs::remove_all(archive);
  fs::remove_all(large);

  bool passed = true;
  if (one_per_sample / key8_per_sample > kCpuPerSamplePassMark) {
    std::printf("FAIL: a sample costs %.2fx key 8's, above %.1fx\n",
                one_per_sample / key8_per_sample, kCpuPerSamplePassMark);
    passed = false;
  }
  if (cores >= kCoresForTheWallMark && wall_ratio > kWallPassMark) {
    std::printf("FAIL: -j 8 takes %.3f of -j 1's wall time, above %.1f\n", wall_ratio,
                kWallPassMark);
    passed = false;
  }
  if (cores < kCoresForTheWallMark) {
    std::printf("(fewer than %d cores: the -j 8 wall time is not checked)\n", kCoresForTheWallMark);
  }
  if (hundred.peak_kb >= kPeakMemoryLimitKb) {
    std::printf("FAIL: 100 daily files take 64 MB or more\n");
    passed = false;
  }
  std::printf("%s\n", passed ? "passed" : "failed");
  return passed ? 0 : 1;
}
