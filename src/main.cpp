// gpsalm: GPS almanac satellite positions, live sky table and SP3 comparisons.
#include "platform/process.h"
#include "shell/startup.h"

int main() {
  platform_start();
  run_program();
}
