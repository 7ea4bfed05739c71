// Both reports over the sp3.txt of the current folder, as the program runs
// them, for the SP3 fuzz targets: key 8's run over three satellites
// (comparison, statistics, SUMM_LLA.CSV) and one key-9 export (DIFF_XYZ.CSV),
// the notes going nowhere; the report files are removed after.
#pragma once
#include <cstdio>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace fuzz {

inline void run_sp3_reports() {
  // Three satellites of the PRN 1 orbit, spread along it.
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
}

}  // namespace fuzz
