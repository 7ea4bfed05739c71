// What the two comparison reports share about their CSV files.
#pragma once

#include <cstdint>

#include "input/failure.h"
#include "input/spreadsheet_note.h"  // write_spreadsheet_note, shared with the plan
#include "orbit/types.h"

// True when X, Y and Z are all finite numbers.
bool finite_position(const EcefPosition& position);
// The bell and the warning, on the note sink, that the almanac record gives
// no position: its PRN, and the first field of it that is not a number or
// out of range (unusable_almanac_field) when there is one. The almanac is at
// fault, not the SP3 file.
void warn_almanac_gives_no_position(const AlmanacRecord& record);
