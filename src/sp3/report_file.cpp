// What the two comparison reports share about their CSV files.
#include "sp3/report_file.h"

#include <cmath>

#include "input/almanac.h"
#include "input/notes.h"

// Tells whether a computed position is usable, one NaN or infinite coordinate being enough to
// reject it, and words the warning for a record that gives none.
bool finite_position(const EcefPosition& position) {
  return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

void warn_almanac_gives_no_position(const AlmanacRecord& record) {
  note_bell();
  // Null when no field is at fault, as when only the computed position was not finite; the message
  // then names just the PRN.
  const char* field = unusable_almanac_field(record);
  if (field != nullptr) {
    note_stdout_printf("\nWARNING  --  Almanac record of PRN %d cannot be turned into a position"
                       " (%s)...\n",
                       record.prn, field);
  } else {
    note_stdout_printf(
        "\nWARNING  --  Almanac record of PRN %d cannot be turned into a position...\n",
        record.prn);
  }
}
