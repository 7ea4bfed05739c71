// What the two comparison runs say when the almanac, not the SP3 file, is at
// fault.
#pragma once

#include "common/notes.h"
#include "orbit/types.h"

// True when X, Y and Z are all finite numbers.
bool finite_position(const EcefPosition& position);
// The bell and the warning, on `notes`, that the almanac record gives no
// position: its PRN, and the first field of it that is not a number or out
// of range (unusable_almanac_field) when there is one.
void warn_almanac_gives_no_position(const AlmanacRecord& record, const NoteSink& notes);
