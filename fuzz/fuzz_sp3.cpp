// Fuzzes the SP3 reader with the per-epoch paths of both reports: the LLA
// summary's comparison and statistics for three satellites, and one XYZ
// export. The input becomes sp3.txt in a scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input/almanac.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "sp3/lla_report.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace {

AlmanacRecord record(int16_t prn, double mean_anomaly) {
  AlmanacRecord r{};
  r.prn = prn;
  r.week = 2379;
  r.toa = 147456.0;
  r.eccentricity = 0.01;
  r.sqrt_a = 5153.6;
  r.inclination = 0.96;
  r.right_ascension_rate = -7.8e-9;
  r.right_ascension = 0.49;
  r.arg_of_perigee = 0.1;
  r.mean_anomaly = mean_anomaly;
  return r;
}

bool enter_scratch_folder() {
  char folder[] = "/tmp/gpsalm-fuzz-sp3-XXXXXX";
  return mkdtemp(folder) != nullptr && chdir(folder) == 0;
}

void summarise(int16_t prn) {
  current_prn = prn;
  reset_lla_stats();
  open_sp3_file();
  while (compare_sp3_epoch()) accumulate_differences();
  if (lla_stats.sample_count >= 1.0) write_lla_summary_row();
  close_sp3_file();
  ++lla_run.satellites_done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = enter_scratch_folder();
  if (!ready) std::abort();
  std::FILE* out = std::fopen("sp3.txt", "wb");
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  scripted_reset();
  almanac_table = AlmanacTable{};
  almanac_table.records[0] = record(1, 0.3);
  almanac_table.records[1] = record(5, 2.0);
  almanac_table.records[2] = record(12, -1.2);
  almanac_table.count = 3;
  lla_run = LlaSummaryRun{};
  try {
    for (int16_t prn : {1, 5, 12}) summarise(prn);
    open_sp3_file();
    rows_written = 0.0;
    export_xyz_differences(5);
    close_sp3_file();
  } catch (const ProgramExit&) {
  }
  close_all_files();
  sp3_file = nullptr;
  scripted_take_output();
  std::remove("SUMM_LLA.CSV");
  std::remove("DIFF_XYZ.CSV");
  return 0;
}
