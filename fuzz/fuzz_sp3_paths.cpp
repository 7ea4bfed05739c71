// Differential fuzzing of menu key 8: the input becomes sp3.txt, and the
// one pass over it must give the same screen and the same SUMM_LLA.CSV as the
// per-satellite re-reading path it replaced (tests/reference), for two
// almanacs: three satellites of one orbit, and one with a repeated PRN, a
// PRN 0, a negative PRN and a record that gives no position. Any difference
// aborts, so libFuzzer keeps the input as a finding.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "platform/scripted.h"
#include "reference/lla_rereading_path.h"
#include "sp3/lla_summary.h"

namespace {

bool enter_scratch_folder() {
  char folder[] = "/tmp/gpsalm-fuzz-sp3-paths-XXXXXX";
  return mkdtemp(folder) != nullptr && chdir(folder) == 0;
}

void use_three_satellites() {
  const AlmanacRecord records[] = {fixtures::prn01_week2379_moved(1, 0.3),
                                   fixtures::prn01_week2379_moved(5, 0.4),
                                   fixtures::prn01_week2379_moved(12, -0.1)};
  set_almanac_table(records, 3);
}

void use_awkward_satellites() {
  AlmanacRecord no_position = fixtures::prn01_week2379_moved(12, 0.2);
  no_position.eccentricity = std::numeric_limits<double>::quiet_NaN();
  const AlmanacRecord records[] = {
      fixtures::prn01_week2379_moved(5, 0.4),  fixtures::prn01_week2379_moved(0, 0.1),
      fixtures::prn01_week2379_moved(5, 0.9),  fixtures::prn01_week2379_moved(-5, 0.2),
      no_position,                             fixtures::prn01_week2379_moved(1, 0.3)};
  set_almanac_table(records, 6);
}

std::string read_report() {
  std::ifstream in("SUMM_LLA.CSV", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Run {
  FailureKind failure;
  std::string screen;
  std::string report;
};

template <typename Summary>
Run run(Summary summary) {
  std::remove("SUMM_LLA.CSV");
  scripted_reset();
  scripted_push_key('x', 1);
  Run result;
  result.failure = summary().kind;
  result.screen = scripted_take_output();
  result.report = read_report();
  return result;
}

void compare_paths() {
  const Run one_pass = run([] { return run_lla_summary(); });
  const Run rereading = run([] { return reference::run_lla_summary_rereading(); });
  if (one_pass.failure != rereading.failure || one_pass.screen != rereading.screen ||
      one_pass.report != rereading.report) {
    std::fprintf(stderr, "one pass and re-reading differ\n--- one pass screen\n%s\n--- re-reading screen\n%s\n"
                         "--- one pass report\n%s\n--- re-reading report\n%s\n",
                 one_pass.screen.c_str(), rereading.screen.c_str(), one_pass.report.c_str(),
                 rereading.report.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = enter_scratch_folder();
  if (!ready) std::abort();
  std::FILE* out = std::fopen("sp3.txt", "wb");
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  use_three_satellites();
  compare_paths();
  use_awkward_satellites();
  compare_paths();
  std::remove("SUMM_LLA.CSV");
  return 0;
}
