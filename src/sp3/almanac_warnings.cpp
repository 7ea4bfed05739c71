// What the comparison runs say when the almanac gives no position.
#include "sp3/almanac_warnings.h"

#include <cmath>

#include "input/almanac_fields.h"

// Two independent helpers: one tests a computed position for NaN or infinity on any axis, the
// other rings the bell and prints a warning naming the PRN.
bool finite_position(const EcefPosition& position) {
  return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

void warn_almanac_gives_no_position(const AlmanacRecord& record, const NoteSink& notes) {
  note_bell(notes);
  const char* field = unusable_almanac_field(record);
  // Null means no single field is to blame, so the text without the bracketed reason is used.
  if (field != nullptr) {
    note_stdout_printf(notes,
                       "\nWARNING  --  Almanac record of PRN %d cannot be turned into a position"
                       " (%s)...\n",
                       record.prn, field);
  } else {
    note_stdout_printf(
        notes, "\nWARNING  --  Almanac record of PRN %d cannot be turned into a position...\n",
        record.prn);
  }
}
