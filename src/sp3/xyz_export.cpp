// placeholder until the report is written
#include "sp3/xyz_export.h"
void run_xyz_difference() {}
