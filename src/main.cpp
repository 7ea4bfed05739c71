// gpsalm: GPS almanac satellite positions, live sky table and SP3 comparisons.
// With no arguments, the interactive program; with arguments, a command for
// scripts (gpsalm summary, xyz, sky, plan, accuracy), or the interactive
// program on the input options given (gpsalm --almanac current.al3).
#include "platform/process.h"
#include "shell/commands.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc > 1) return run_command_line(argc, argv);
  platform_start();
  run_program();
}
