// Fuzzes the SP3 reader through both reports as the program runs them: key
// 8's run over three satellites (comparison, statistics, SUMM_LLA.CSV) and
// one key-9 export (DIFF_XYZ.CSV). The input becomes sp3.txt in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "sp3_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::enter_scratch_folder("/tmp/gpsalm-fuzz-sp3-XXXXXX");
  if (!ready) std::abort();
  fuzz::write_input("sp3.txt", data, size);
  fuzz::run_sp3_reports();
  return 0;
}
