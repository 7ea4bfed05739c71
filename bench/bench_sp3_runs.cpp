// Keys 8 and 9 as a user runs them, against plain C reads of the same file.
//
// The program runs in a pseudo-terminal in a folder holding the benchmark
// set of make_examples (seven days at five minutes, 32 satellites: 4.0 MB,
// 64,512 compared samples): start-up, key 8 to its closing prompt, a key,
// ESC. Its processor time (user + system, from wait4) is set against the
// processor time of a plain fgets loop reading sp3.txt 32 times (the floor of
// a summary that reads the file once per satellite) and once. Runs are
// interleaved and the minimum of each is kept.
//
// Key 9 is timed the same way on a file of about 200 MB (the benchmark
// file's epochs repeated), one export of PRN 5, against one fgets read of
// that file; key 8 runs once on it for its peak memory (ru_maxrss).
//
// Key 8 also runs on the gzip form of the benchmark file (sp3.txt holding
// the gzip bytes, as make_examples --compress writes them), in the same
// runs, against `gzip -dc` of that file into /dev/null: reading through
// libarchive may cost what decompressing costs, no more. And once on the
// gzip form of the large file for its peak memory, which must not grow with
// the file.
//
// Fails (exit 1) when key 8 takes more than 1.5 times the 32 reads, key 9
// more than 2 times its one read, key 8 on the gzip file more than `gzip -dc`
// plus key 8 on the plain file, or key 8 on the large file (plain or gzip)
// 32 MB or more.
//   bench_sp3_runs [--runs N] [--before OLD_GPSALM] [--large-mb MB]
// --before also times an older gpsalm's keys 8 and 9 in the same runs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kKey8PassMark = 1.5;  // key 8 / 32 reads
constexpr double kKey9PassMark = 2.0;  // key 9 / one read of the large file
constexpr long kPeakMemoryLimitKb = 32 * 1024;
constexpr const char* kMenuLine = "ESC = Quit Program";
constexpr const char* kClosing = "Press any Key to return to Menu...";
constexpr const char* kPrompt = "Please Input PRN of satellite you require > ";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_sp3_runs: %s\n", what.c_str());
  std::exit(2);
}

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// ---------------------------------------------------------------- the floor

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time of `times` plain fgets reads of `path`, in 190-character
// reads as the program's line limit.
double fgets_reads(const std::string& path, int times) {
  const double start = process_cpu_seconds();
  long lines = 0;
  char line[190];
  for (int k = 0; k < times; ++k) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) fail("cannot read " + path);
    while (std::fgets(line, sizeof line, file) != nullptr) ++lines;
    std::fclose(file);
  }
  const double used = process_cpu_seconds() - start;
  if (lines == 0) fail(path + " has no lines");
  return used;
}

// Processor time (user + system) of `gzip -dc path` writing into /dev/null.
double gzip_decompression(const std::string& path) {
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    execlp("gzip", "gzip", "-dc", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4 failed");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("gzip -dc " + path + " failed");
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// ---------------------------------------------------------------- the program

struct ProcessRun {
  double cpu_seconds;
  long peak_kb;
};

// gpsalm in a pseudo-terminal, in `dir`, typed at: each step waits for its
// text in the output since the step before, then types its keys.
class PtyRun {
 public:
  PtyRun(const std::string& program, const std::string& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) fail("forkpty failed");
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyRun() {
    if (master_ >= 0) close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (output_.find(text, from_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) fail("no \"" + text + "\" on the screen");
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) fail("the program ended before \"" + text + "\"");
      output_.append(buffer, static_cast<size_t>(n));
    }
    from_ = output_.find(text, from_) + text.size();
  }
  void type(const std::string& keys) {
    // Keys a few tens of milliseconds apart, as a person types them.
    usleep(60000);
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      fail("cannot type");
    }
  }
  ProcessRun finish() {
    // Drain the output until the program has gone, then collect its times.
    char buffer[4096];
    while (read(master_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) != pid_) fail("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the program did not end with 0");
    return {seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  size_t from_ = 0;
};

// One step of a scripted run: the keys typed (none: only a wait), then the
// text waited for.
struct Step {
  const char* keys;
  const char* until;
};

// Start-up to the menu, `steps`, and ESC at the menu.
ProcessRun scripted_run(const std::string& program, const std::string& dir,
                        std::initializer_list<Step> steps) {
  PtyRun run(program, dir);
  run.wait_for(kMenuLine);
  for (const Step& step : steps) {
    if (step.keys != nullptr) run.type(step.keys);
    run.wait_for(step.until);
  }
  run.type("\x1b");
  return run.finish();
}

ProcessRun key8_run(const std::string& program, const std::string& dir) {
  fs::remove(fs::path(dir) / "SUMM_LLA.CSV");
  return scripted_run(program, dir, {{"8", kClosing}, {"x", kMenuLine}});
}

// Start-up to the menu and ESC, nothing else: the part of a key's run that
// is the process itself.
ProcessRun menu_run(const std::string& program, const std::string& dir) {
  return scripted_run(program, dir, {});
}

ProcessRun key9_run(const std::string& program, const std::string& dir) {
  fs::remove(fs::path(dir) / "DIFF_XYZ.CSV");
  return scripted_run(
      program, dir,
      {{"9", kPrompt}, {"5\r", " lines saved"}, {nullptr, kPrompt}, {"\r", kMenuLine}});
}

// ---------------------------------------------------------------- inputs

std::string make_folder(const char* pattern_prefix) {
  std::string pattern = (fs::temp_directory_path() / pattern_prefix).string() + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  return pattern;
}

// The benchmark set with the example site in a fresh folder.
std::string bench_folder() {
  const std::string dir = make_folder("gpsalm-bench-runs-");
  const std::string command = std::string("'") + GPSALM_MAKE_EXAMPLES + "' --bench-sp3 '" + dir +
                              "/sp3.txt' --bench-almanac '" + dir + "/ALMANAC.TXT' >/dev/null";
  if (std::system(command.c_str()) != 0) fail("make_examples failed");
  fs::copy_file(std::string(GPSALM_EXAMPLES_DIR) + "/SITE.TXT", dir + "/SITE.TXT");
  return dir;
}

// The same set with sp3.txt grown to about `megabytes` MB by repeating the
// benchmark file's epochs (header once, "EOF" once).
std::string large_folder(const std::string& bench, int megabytes) {
  const std::string dir = make_folder("gpsalm-bench-large-");
  fs::copy_file(bench + "/ALMANAC.TXT", dir + "/ALMANAC.TXT");
  fs::copy_file(bench + "/SITE.TXT", dir + "/SITE.TXT");
  std::ifstream in(bench + "/sp3.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const size_t first_epoch = text.find("\n*") + 1;
  const size_t eof = text.rfind("EOF");
  if (first_epoch == 0 || eof == std::string::npos) fail("the benchmark file has no epochs");
  const std::string epochs = text.substr(first_epoch, eof - first_epoch);
  std::ofstream out(dir + "/sp3.txt", std::ios::binary);
  out << text.substr(0, first_epoch);
  const size_t wanted = static_cast<size_t>(megabytes) * 1000 * 1000;
  for (size_t written = first_epoch; written < wanted; written += epochs.size()) out << epochs;
  out << "EOF\n";
  return dir;
}

// A copy of the folder `dir` whose sp3.txt holds the gzip form of dir's.
std::string gzip_folder(const std::string& dir, const char* pattern_prefix) {
  const std::string gzip = make_folder(pattern_prefix);
  fs::copy_file(dir + "/ALMANAC.TXT", gzip + "/ALMANAC.TXT");
  fs::copy_file(dir + "/SITE.TXT", gzip + "/SITE.TXT");
  const std::string command = std::string("'") + GPSALM_MAKE_EXAMPLES + "' --compress gzip '" +
                              dir + "/sp3.txt' '" + gzip + "/sp3.txt'";
  if (std::system(command.c_str()) != 0) fail("make_examples --compress failed");
  return gzip;
}

double minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  int large_mb = 200;
  std::string before;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument == "--runs" && k + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++k]));
    } else if (argument == "--before" && k + 1 < argc) {
      before = argv[++k];
    } else if (argument == "--large-mb" && k + 1 < argc) {
      large_mb = std::max(1, std::atoi(argv[++k]));
    } else if (argument.rfind("--benchmark", 0) == 0) {
      // scripts/bench passes Google Benchmark's options to every program.
    } else {
      fail("usage: bench_sp3_runs [--runs N] [--before OLD_GPSALM] [--large-mb MB]");
    }
  }
  const std::string program = GPSALM_BINARY;
  const std::string bench = bench_folder();
  const std::string sp3 = bench + "/sp3.txt";
  const std::string bench_gzip = gzip_folder(bench, "gpsalm-bench-gzip-");
  const std::string sp3_gzip = bench_gzip + "/sp3.txt";

  std::vector<double> key8, before8, reads32, reads1, menu, key8_gzip, gunzip;
  for (int r = 0; r < runs; ++r) {
    reads32.push_back(fgets_reads(sp3, 32));
    key8.push_back(key8_run(program, bench).cpu_seconds);
    if (!before.empty()) before8.push_back(key8_run(before, bench).cpu_seconds);
    reads1.push_back(fgets_reads(sp3, 1));
    menu.push_back(menu_run(program, bench).cpu_seconds);
    gunzip.push_back(gzip_decompression(sp3_gzip));
    key8_gzip.push_back(key8_run(program, bench_gzip).cpu_seconds);
  }

  const std::string large = large_folder(bench, large_mb);
  const std::string large_sp3 = large + "/sp3.txt";
  const double large_size_mb = static_cast<double>(fs::file_size(large_sp3)) / 1e6;
  std::vector<double> key9, before9, read_large;
  long key9_peak_kb = 0;
  const int large_runs = std::max(1, runs / 3);
  for (int r = 0; r < large_runs; ++r) {
    read_large.push_back(fgets_reads(large_sp3, 1));
    const ProcessRun run = key9_run(program, large);
    key9.push_back(run.cpu_seconds);
    key9_peak_kb = std::max(key9_peak_kb, run.peak_kb);
    if (!before.empty()) before9.push_back(key9_run(before, large).cpu_seconds);
  }
  const ProcessRun key8_large = key8_run(program, large);
  const std::string large_gzip = gzip_folder(large, "gpsalm-bench-large-gzip-");
  const double large_gzip_mb = static_cast<double>(fs::file_size(large_gzip + "/sp3.txt")) / 1e6;
  const ProcessRun key8_large_gzip = key8_run(program, large_gzip);

  const double k8 = minimum(key8);
  const double f32 = minimum(reads32);
  const double f1 = minimum(reads1);
  const double k9 = minimum(key9);
  const double fl = minimum(read_large);
  std::printf(
      "sp3.txt: %.1f MB, benchmark set of make_examples; minimum of %d interleaved runs,\n"
      "processor time (user + system)\n\n",
      static_cast<double>(fs::file_size(sp3)) / 1e6, runs);
  std::printf("  32 plain fgets reads of sp3.txt             %8.4f s\n", f32);
  std::printf("  one plain fgets read of sp3.txt             %8.4f s\n", f1);
  std::printf(
      "  key 8, whole run in a pseudo-terminal       %8.4f s   %.2fx the 32 reads, %.1fx one read\n",
      k8, k8 / f32, k8 / f1);
  std::printf("  of which start-up, menu and ESC alone        %8.4f s\n", minimum(menu));
  if (!before.empty()) {
    const double b8 = minimum(before8);
    std::printf("  key 8 of %s  %8.4f s   %.2fx the 32 reads, %.1fx one read\n", before.c_str(), b8,
                b8 / f32, b8 / f1);
  }
  const double k8z = minimum(key8_gzip);
  const double gz = minimum(gunzip);
  std::printf("\ngzip form of sp3.txt: %.1f MB; minimum of the same %d runs\n\n",
              static_cast<double>(fs::file_size(sp3_gzip)) / 1e6, runs);
  std::printf("  gzip -dc of it into /dev/null               %8.4f s\n", gz);
  std::printf("  key 8 on it, whole run                      %8.4f s   %.2fx gzip -dc + key 8", k8z,
              k8z / (gz + k8));
  std::printf(" (%.4f s)\n", gz + k8);
  std::printf("\nlarge sp3.txt: %.1f MB (the epochs repeated); minimum of %d runs\n\n",
              large_size_mb, large_runs);
  std::printf("  one plain fgets read                        %8.4f s\n", fl);
  std::printf("  key 9, export of PRN 5, whole run           %8.4f s   %.2fx the read\n", k9,
              k9 / fl);
  if (!before.empty()) {
    const double b9 = minimum(before9);
    std::printf("  key 9 of %s  %8.4f s   %.2fx the read\n", before.c_str(), b9, b9 / fl);
  }
  std::printf("  peak memory: key 9 %.1f MB, key 8 %.1f MB (key 8 took %.2f s)\n",
              static_cast<double>(key9_peak_kb) / 1024.0,
              static_cast<double>(key8_large.peak_kb) / 1024.0, key8_large.cpu_seconds);
  std::printf("  its gzip form, %.1f MB: key 8 peak memory %.1f MB (key 8 took %.2f s)\n",
              large_gzip_mb, static_cast<double>(key8_large_gzip.peak_kb) / 1024.0,
              key8_large_gzip.cpu_seconds);

  fs::remove_all(large_gzip);
  fs::remove_all(large);
  fs::remove_all(bench_gzip);
  fs::remove_all(bench);

  bool passed = true;
  if (k8 / f32 > kKey8PassMark) {
    std::printf("FAIL: key 8 takes %.2fx the 32 reads, above %.1fx\n", k8 / f32, kKey8PassMark);
    passed = false;
  }
  if (k9 / fl > kKey9PassMark) {
    std::printf("FAIL: key 9 takes %.2fx one read of the large file, above %.1fx\n", k9 / fl,
                kKey9PassMark);
    passed = false;
  }
  if (k8z > gz + k8) {
    std::printf("FAIL: key 8 on the gzip file takes %.4f s, more than gzip -dc + key 8 (%.4f s)\n",
                k8z, gz + k8);
    passed = false;
  }
  if (key8_large.peak_kb >= kPeakMemoryLimitKb || key9_peak_kb >= kPeakMemoryLimitKb ||
      key8_large_gzip.peak_kb >= kPeakMemoryLimitKb) {
    std::printf("FAIL: peak memory on the large file 32 MB or more\n");
    passed = false;
  }
  std::printf("%s\n", passed ? "passed" : "failed");
  return passed ? 0 : 1;
}
