// placeholder until the report is written
#include "sp3/lla_summary.h"
void run_lla_summary() {}
