// Fuzzes the YUMA almanac reader: the whole loading of arbitrary bytes. A
// failure given back is an expected outcome; a crash or a sanitizer report is not.
// Every record loaded is checked too: one without an unusable field gives a
// finite position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/almanac.h"
#include "input/notes.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const NoteSink kDropped = set_note_sink(NoteSink{});  // notes go nowhere
  (void)kDropped;
  // Spread over the years the week rule covers.
  const auto year = static_cast<int16_t>(2026 - (size % 40));
  TextFile* file = open_memory_file(data, size);
  const Failure failure = read_almanac(file, year);
  close_text_file(file);
  if (!failed(failure)) {
    for (int slot = 0; slot < almanac_table.count; ++slot) {
      const AlmanacRecord& record = almanac_table.records[slot];
      const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
      const char* unusable = unusable_almanac_field(record);
      if (unusable != nullptr && problems.empty()) std::abort();
      if (unusable != nullptr) continue;
      for (const int16_t week : {record.week, int16_t{0}, int16_t{3000}}) {
        const EcefPosition p = satellite_position(record, 302400.0, week);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
      }
    }
  }
  return 0;
}
