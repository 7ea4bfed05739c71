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
#include "common/notes.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::enter_scratch_folder("/tmp/gpsalm-fuzz-sp3-XXXXXX");
  if (!ready) std::abort();
  fuzz::write_input("sp3.txt", data, size);

  // Three satellites of the PRN 1 orbit, spread along it; the notes go nowhere.
  static const std::vector<AlmanacRecord> kRecords = fixtures::prn01_week2379_three_satellites();
  static const AlmanacTable kTable =
      almanac_table_of(kRecords.data(), static_cast<int>(kRecords.size()));
  const NoteSink notes = silent_note_sink();
  if (!failed(summarise_almanac(kTable, LlaRunHooks{}, notes).failure)) {
    const Sp3Opening sp3 = open_sp3_file();
    if (!failed(sp3.failure)) {
      const XyzExportResult result = export_xyz_differences(kTable, sp3.file, 5, notes);
      (void)result;
      close_text_file(sp3.file);
    }
  }
  std::remove("SUMM_LLA.CSV");
  std::remove("DIFF_XYZ.CSV");
  return 0;
}
