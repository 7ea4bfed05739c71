// Fuzzes the SP3 reader through both reports as the program runs them: key
// 8's run over three satellites (comparison, statistics, SUMM_LLA.CSV) and
// one key-9 export (DIFF_XYZ.CSV). The input becomes sp3.txt in a scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "input/notes.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace {

bool enter_scratch_folder() {
  char folder[] = "/tmp/gpsalm-fuzz-sp3-XXXXXX";
  return mkdtemp(folder) != nullptr && chdir(folder) == 0;
}

// Three satellites of the PRN 1 orbit, spread along it.
void use_three_satellites() {
  const AlmanacRecord records[] = {fixtures::prn01_week2379_moved(1, 0.3),
                                   fixtures::prn01_week2379_moved(5, 0.4),
                                   fixtures::prn01_week2379_moved(12, -0.1)};
  set_almanac_table(records, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = enter_scratch_folder();
  if (!ready) std::abort();
  static const NoteSink kDropped = set_note_sink(NoteSink{});  // notes go nowhere
  (void)kDropped;
  std::FILE* out = std::fopen("sp3.txt", "wb");
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  use_three_satellites();
  if (!failed(summarise_almanac(LlaRunHooks{})) && !failed(open_sp3_file())) {
    const Failure failure = export_xyz_differences(5);
    (void)failure;
    close_sp3_file();
  }
  std::remove("SUMM_LLA.CSV");
  std::remove("DIFF_XYZ.CSV");
  return 0;
}
