// Fuzzes the SP3 reader through both reports as the program runs them: key
// 8's run over three satellites (comparison, statistics, SUMM_LLA.CSV) and
// one key-9 export (DIFF_XYZ.CSV). The input becomes sp3.txt in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "fuzz_support.h"
#include "input/almanac.h"
#include "input/notes.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::enter_scratch_folder("/tmp/gpsalm-fuzz-sp3-XXXXXX");
  if (!ready) std::abort();
  static const NoteSink kDropped = set_note_sink(NoteSink{});  // notes go nowhere
  (void)kDropped;
  fuzz::write_input("sp3.txt", data, size);

  // Three satellites of the PRN 1 orbit, spread along it.
  static const std::vector<AlmanacRecord> kRecords = fixtures::prn01_week2379_three_satellites();
  set_almanac_table(kRecords.data(), static_cast<int>(kRecords.size()));
  if (!failed(summarise_almanac(LlaRunHooks{})) && !failed(open_sp3_file())) {
    const Failure failure = export_xyz_differences(5);
    (void)failure;
    close_sp3_file();
  }
  std::remove("SUMM_LLA.CSV");
  std::remove("DIFF_XYZ.CSV");
  return 0;
}
