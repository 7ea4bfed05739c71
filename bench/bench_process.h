// One whole run of the gpsalm binary, for the benchmarks that time processes
// (bench_accuracy, bench_plan_commands): its processor time (user + system,
// from wait4), wall time and peak memory, and its standard output when kept.
#pragma once
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench_process {

struct ProcessRun {
  double cpu_seconds;
  double wall_seconds;
  long peak_kb;        // ru_maxrss
  std::string output;  // standard output, when kept
};

inline double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// gpsalm with `args` in `dir`, standard error and input /dev/null, standard
// output kept when `keep_output` (else /dev/null). It must end with exit
// code 0: anything else, or a failed fork or wait, calls `fail`, which does
// not return.
inline ProcessRun run_gpsalm(const std::string& dir, const std::vector<std::string>& args,
                             bool keep_output, void (*fail)(const std::string&)) {
  namespace fs = std::filesystem;
  const std::string out_path =
      keep_output
          ? (fs::temp_directory_path() / ("gpsalm-bench-out-" + std::to_string(getpid()))).string()
          : std::string("/dev/null");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!std::freopen(out_path.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr) ||
        !std::freopen("/dev/null", "r", stdin)) {
      _exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(GPSALM_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(GPSALM_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4 failed");
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("gpsalm did not end with 0");
  std::string output;
  if (keep_output) {
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    fs::remove(out_path);
  }
  return {seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), wall, usage.ru_maxrss, output};
}

}  // namespace bench_process
