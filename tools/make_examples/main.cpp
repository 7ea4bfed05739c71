// make_examples: writes the example input set of gpsalm (SITE.TXT, ALMANAC.TXT
// and sp3.txt for one day of GPS week 2450, December 2026) and, on request, a
// seven-day SP3 file with its own 32-satellite almanac for benchmarks, or an
// archive of daily SP3 files and weekly almanacs for the accuracy benchmark.
//
// The almanac is a made-up constellation shaped like the real GPS one
// (constellation.h). The precise orbits are the same elements propagated with
// the secular J2 perturbations, the first-order J2 short-period terms and a
// slow per-satellite drift (precise_orbit.h), so that the almanac predicts
// them with errors of the size real almanacs show (about a kilometre over a
// day). Every run writes byte-identical files.
//
// It also writes, on request, a YUMA almanac out as SEM and any file in a
// compressed form, for the tests and benchmarks of those inputs.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "daily_archive.h"
#include "compressed_form.h"
#include "constellation.h"
#include "orbit/gps_time.h"
#include "precise_orbit.h"
#include "sem_text.h"
#include "sp3_text.h"
#include "text_format.h"
#include "yuma_text.h"

namespace make_examples {
namespace {

// Example day: the toa's day, 96 epochs at 15 minutes.
constexpr int kExampleDay = 4;  // Thursday, days into the almanac week
constexpr int kExampleInterval = 900;
constexpr int kExampleEpochs = 96;
// Benchmark: Monday 2026-12-21 to Sunday 12-27, 2016 epochs at 5 minutes.
constexpr int kBenchDay = 1;
constexpr int kBenchInterval = 300;
constexpr int kBenchEpochs = 2016;

// The example almanac's agreement with its precise orbits must look like a
// real almanac's on the day of its toa (median about 1 km); outside these
// bounds the generator refuses to write the example set.
constexpr double kMedianFloorKm = 0.3;
constexpr double kMedianCeilingKm = 3.0;
constexpr double kLargestAllowedKm = 10.0;

// The almanac entries of the satellites, in their order.
std::vector<AlmanacRecord> almanac_of(const std::vector<Satellite>& satellites) {
  std::vector<AlmanacRecord> records;
  for (const Satellite& s : satellites) records.push_back(s.almanac);
  return records;
}

// The example site: the geodetic observatory at Wettzell, Germany, with a PC
// clock on UTC. Values on lines 1 to 6, each followed by its comment; the
// notes after the sixth value are never read.
std::string site_text() {
  return "Geodetic Observatory Wettzell ; site name, at most 60 characters before the ';'\n"
         "12.8789 ; longitude, degrees east (west is negative)\n"
         "49.1442 ; latitude, degrees north (south is negative)\n"
         "666.0 ; altitude, metres above the WGS-84 ellipsoid\n"
         "0.0 ; hours from UTC to the PC clock: 0.0 when the PC clock runs on UTC\n"
         "18 ; GPS minus UTC, seconds (the leap seconds since 1980; 18 since 2017)\n"
         "\n"
         "Only the six values above are read, one per line, each followed by ';' and a comment.\n"
         "Line 5: the hours to add to UTC to get the time the PC clock shows, for example\n"
         "1.0 for Central European Time, 2.0 for its summer time, -5.0 for US Eastern\n"
         "Standard Time, 5.5 for India; 0.0 when the PC clock is kept on UTC.\n"
         "Empty lines may stand between the values; a line starting with ';' is read as a value.\n";
}

EpochSpan day_span(int day_of_week, int interval, int epochs) {
  return EpochSpan{static_cast<int64_t>(kAlmanacWeek) * kSecondsPerWeek +
                       static_cast<int64_t>(day_of_week) * 86400,
                   interval, epochs};
}

int write_example_set(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "make_examples: cannot create %s: %s\n", directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const std::vector<Satellite> satellites = make_constellation(false);
  const EpochSpan span = day_span(kExampleDay, kExampleInterval, kExampleEpochs);
  const Agreement agreement = compare_with_almanac(satellites, span);
  print_agreement("sp3.txt against ALMANAC.TXT", agreement);
  if (agreement.median_km < kMedianFloorKm || agreement.median_km > kMedianCeilingKm ||
      agreement.largest_km > kLargestAllowedKm) {
    std::fprintf(stderr,
                 "make_examples: the example orbits do not agree with the almanac as a real"
                 " almanac would; nothing written\n");
    return 1;
  }
  const bool ok = write_file(directory + "/SITE.TXT", site_text()) &&
                  write_file(directory + "/ALMANAC.TXT", almanac_text(almanac_of(satellites))) &&
                  write_file(directory + "/sp3.txt", sp3_text(satellites, span));
  return ok ? 0 : 1;
}

int write_bench_set(const char* sp3_path, const char* almanac_path) {
  const std::vector<Satellite> satellites = make_constellation(true);
  const EpochSpan span = day_span(kBenchDay, kBenchInterval, kBenchEpochs);
  if (sp3_path != nullptr) {
    print_agreement("benchmark SP3 against its almanac", compare_with_almanac(satellites, span));
    if (!write_file(sp3_path, sp3_text(satellites, span))) return 1;
  }
  if (almanac_path != nullptr && !write_file(almanac_path, almanac_text(almanac_of(satellites))))
    return 1;
  return 0;
}

bool read_file(const std::string& path, std::string* text) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "make_examples: cannot read %s\n", path.c_str());
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return true;
}

// The name of `path` without its folders, for a title.
std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int write_sem_of_yuma(const char* yuma_path, const char* sem_path) {
  std::string yuma;
  if (!read_file(yuma_path, &yuma)) return 1;
  std::vector<AlmanacRecord> records;
  std::string error;
  std::string sem;
  if (!read_yuma_text(yuma, &records, &error) ||
      !sem_text(records, "FROM " + base_name(yuma_path), &sem, &error)) {
    std::fprintf(stderr, "make_examples: %s: %s\n", yuma_path, error.c_str());
    return 1;
  }
  return write_file(sem_path, sem) ? 0 : 1;
}

int write_compressed(const char* name, const char* in_path, const char* out_path) {
  Compression compression{};
  if (!compression_of_name(name, &compression)) {
    std::fprintf(stderr, "make_examples: no compression \"%s\" (gzip, compress, bzip2, xz)\n",
                 name);
    return 2;
  }
  std::string text;
  if (!read_file(in_path, &text)) return 1;
  std::string bytes;
  std::string error;
  if (!compressed_form(text, compression, &bytes, &error)) {
    std::fprintf(stderr, "make_examples: %s: %s\n", in_path, error.c_str());
    return 1;
  }
  return write_file(out_path, bytes) ? 0 : 1;
}

void print_usage(std::FILE* stream) {
  std::fputs(
      "usage: make_examples OUTPUT_DIR\n"
      "       make_examples [--bench-sp3 SP3_FILE] [--bench-almanac ALMANAC_FILE]\n"
      "       make_examples --archive DIR DAYS ALMANACS\n"
      "       make_examples --yuma-to-sem YUMA_FILE SEM_FILE\n"
      "       make_examples --compress gzip|compress|bzip2|xz FILE COMPRESSED_FILE\n"
      "       make_examples --help\n"
      "\n"
      "OUTPUT_DIR receives the example input set of gpsalm: SITE.TXT, ALMANAC.TXT\n"
      "(31 satellites, GPS week 2450, toa 405504 s) and sp3.txt (2026-12-24, 96\n"
      "epochs at 15 minutes). --bench-sp3 writes seven days at 5 minutes (2016\n"
      "epochs) for 32 satellites; --bench-almanac writes their 32-satellite almanac.\n"
      "--archive writes DAYS daily SP3 files (15 minutes, 32 satellites) from\n"
      "2026-12-20 on and ALMANACS weekly almanacs from week 2450 on into DIR, named\n"
      "as the IGS and CelesTrak archives name them.\n"
      "--yuma-to-sem writes the records of a YUMA almanac as a SEM almanac (angles\n"
      "in semicircles); --compress writes FILE compressed as the tool of that name\n"
      "does. The output is the same, byte for byte, on every run.\n",
      stream);
}

struct Options {
  const char* output_dir;
  const char* bench_sp3;
  const char* bench_almanac;
  const char* archive_dir;
  int archive_days;
  int archive_almanacs;
  const char* yuma_to_sem[2];  // the YUMA file and the SEM file
  const char* compress[3];     // the compression, the file and the compressed file
  bool help;
};

// A count of 1 to 10000 written in digits; 0 for anything else.
int archive_count(const char* text) {
  const std::string digits = text;
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  const int count = std::stoi(digits);
  return count <= 10000 ? count : 0;
}

// False on a command line that names no output, an unknown option, an
// option without its files, or two modes at once.
bool parse_options(int argc, char** argv, Options* options) {
  *options = Options{};
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    const bool needs_file = argument == "--bench-sp3" || argument == "--bench-almanac";
    if (argument == "--help" || argument == "-h") {
      options->help = true;
    } else if (argument == "--archive") {
      if (k + 3 >= argc || options->archive_dir != nullptr) return false;
      options->archive_dir = argv[++k];
      options->archive_days = archive_count(argv[++k]);
      options->archive_almanacs = archive_count(argv[++k]);
      if (options->archive_days == 0 || options->archive_almanacs == 0) return false;
    } else if (argument == "--yuma-to-sem" || argument == "--compress") {
      const bool sem = argument == "--yuma-to-sem";
      const char** values = sem ? options->yuma_to_sem : options->compress;
      const int count = sem ? 2 : 3;
      if (k + count >= argc || values[0] != nullptr) return false;
      for (int v = 0; v < count; ++v) values[v] = argv[++k];
    } else if (needs_file) {
      if (k + 1 >= argc) return false;
      const char*& target = argument == "--bench-sp3" ? options->bench_sp3 : options->bench_almanac;
      if (target != nullptr) return false;
      target = argv[++k];
    } else if (argument.starts_with("-") || options->output_dir != nullptr) {
      return false;
    } else {
      options->output_dir = argv[k];
    }
  }
  const bool bench = options->bench_sp3 != nullptr || options->bench_almanac != nullptr;
  if (options->help) return true;
  const int modes = (options->output_dir != nullptr ? 1 : 0) + (bench ? 1 : 0) +
                    (options->archive_dir != nullptr ? 1 : 0) +
                    (options->yuma_to_sem[0] != nullptr ? 1 : 0) +
                    (options->compress[0] != nullptr ? 1 : 0);
  return modes == 1;
}

}  // namespace
}  // namespace make_examples

int main(int argc, char** argv) {
  using namespace make_examples;
  Options options;
  if (!parse_options(argc, argv, &options)) {
    print_usage(stderr);
    return 2;
  }
  if (options.help) {
    print_usage(stdout);
    return 0;
  }
  if (options.output_dir != nullptr) return write_example_set(options.output_dir);
  if (options.archive_dir != nullptr) {
    return write_archive(options.archive_dir, options.archive_days, options.archive_almanacs);
  }
  if (options.yuma_to_sem[0] != nullptr) {
    return write_sem_of_yuma(options.yuma_to_sem[0], options.yuma_to_sem[1]);
  }
  if (options.compress[0] != nullptr) {
    return write_compressed(options.compress[0], options.compress[1], options.compress[2]);
  }
  return write_bench_set(options.bench_sp3, options.bench_almanac);
}
