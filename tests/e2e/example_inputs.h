// Input sets the end-to-end tests put into their folders: the example files,
// the seven-day benchmark pair, and the clock of the example day.
#pragma once
#include <cstdlib>
#include <string>

#include "e2e/pty_harness.h"
#include "support/whole_files.h"

namespace e2e {

inline const std::string kExampleDir = GPSALM_EXAMPLES_DIR;

// The clock on the example almanac's day when libfaketime is there (the
// almanac's week resolves with any clock from 2019 to 2028, so the real clock
// does as well).
inline RunOptions example_clock() {
  RunOptions options;
  options.fake_time = "2026-12-24 12:00:00";
  return options;
}

// The bytes of examples/`name`.
inline std::string read_example(const std::string& name) {
  return read_text(kExampleDir + "/" + name);
}

// ALMANAC.TXT, SITE.TXT and sp3.txt of examples/.
inline bool write_example_set(const TempDir& dir) {
  return dir.copy_in(kExampleDir + "/ALMANAC.TXT") && dir.copy_in(kExampleDir + "/SITE.TXT") &&
         dir.copy_in(kExampleDir + "/sp3.txt");
}

// The 32-satellite, seven-day, five-minute benchmark pair of make_examples
// with the example site: long enough for key 8 and key 9 to be caught running.
inline bool write_bench_set(const TempDir& dir) {
  const std::string command = std::string(GPSALM_MAKE_EXAMPLES) + " --bench-sp3 '" +
                              dir.file_path("sp3.txt") + "' --bench-almanac '" +
                              dir.file_path("ALMANAC.TXT") + "' > /dev/null";
  return std::system(command.c_str()) == 0 && dir.copy_in(kExampleDir + "/SITE.TXT");
}

}  // namespace e2e
