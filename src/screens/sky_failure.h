// The live screens' and the plan's end of a sky that cannot be computed (a
// site on the polar axis).
#pragma once
#include <cstdint>

// "Sat AzEl failed for PRN nn" after an empty line, then "Press any key to
// continue..." after another, on standard output.
void write_sky_failure(int16_t prn);
