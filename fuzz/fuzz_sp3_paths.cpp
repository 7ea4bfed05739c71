// Differential fuzzing of menu key 8: the input becomes sp3.txt, and the
// one pass over it must give the same screen and the same SUMM_LLA.CSV as the
// per-satellite re-reading path it replaced (tests/reference), for two
// almanacs: three satellites of one orbit, and one with a repeated PRN, a
// PRN 0, a negative PRN and a record that gives no position. Any difference
// aborts, so libFuzzer keeps the input as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "fuzz_support.h"
#include "input/almanac.h"
#include "reference/lla_rereading_path.h"
#include "input/session.h"
#include "screens/lla_summary_screen.h"
#include "platform/text_file.h"
#include "sp3/lla_summary.h"
#include "support/key_eight_run.h"

namespace {

// The two almanacs, as the one-pass unit tests use them.
const std::vector<AlmanacRecord> kAlmanacs[] = {fixtures::prn01_week2379_three_satellites(),
                                                fixtures::prn01_week2379_awkward_satellites()};

void compare_paths(const Session& session) {
  const KeyEightRun one_pass = run_key_eight([&] { return run_lla_summary(session); });
  const KeyEightRun rereading =
      run_key_eight([&] { return reference::run_lla_summary_rereading(session); });
  if (one_pass.failure.kind != rereading.failure.kind ||
      one_pass.failure.message != rereading.failure.message ||
      one_pass.screen != rereading.screen || one_pass.report != rereading.report) {
    std::fprintf(
        stderr,
        "one pass and re-reading differ\n--- one pass screen\n%s\n--- re-reading screen\n%s\n"
        "--- one pass report\n%s\n--- re-reading report\n%s\n",
        one_pass.screen.c_str(), rereading.screen.c_str(), one_pass.report.c_str(),
        rereading.report.c_str());
    std::abort();
  }
}

// True when the program reads `data` as a compressed stream: the old reading
// path has no such thing (it reads every file as plain text), so the two
// compare only on plain text; fuzz_sp3_compressed covers the compressed path.
bool read_as_compressed(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  TextPiece piece{};
  read_line_piece(file, &piece);
  const bool compressed = text_file_compression(file) != nullptr;
  close_text_file(file);
  return compressed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::enter_scratch_folder("/tmp/gpsalm-fuzz-sp3-paths-XXXXXX");
  if (!ready) std::abort();
  if (read_as_compressed(data, size)) return 0;
  fuzz::write_input("sp3.txt", data, size);
  for (const std::vector<AlmanacRecord>& records : kAlmanacs) {
    Session session;
    session.almanac = almanac_table_of(records.data(), static_cast<int>(records.size()));
    compare_paths(session);
  }
  std::remove("SUMM_LLA.CSV");
  return 0;
}
