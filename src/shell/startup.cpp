// Start-up: the clock-year check, the almanac and the site, then the menu.
#include "shell/startup.h"

#include "input/almanac.h"
#include "input/site.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "shell/fatal_error.h"
#include "shell/main_menu.h"
#include "shell/start_warnings.h"

int16_t pc_year = 0;

namespace {

// The clock year must lie in the years the week rule covers.
void check_clock_year() {
  const int year = read_clock().year;
  pc_year = static_cast<int16_t>(year);
  if (year >= kFirstPcYear && year <= kLastPcYear) return;
  console_set_colour(kColourRed);
  console_bell();
  for (const char* line : kYearRefusal) {
    console_write(line);
    stdout_write("\n\n");
  }
  console_set_colour(kColourWhite);
  end_program(1);
}

}  // namespace

void load_almanac(TextFile* file) {
  console_set_colour(kColourMagenta);
  stop_on_failure(read_almanac(file, pc_year));
}

void start_up() {
  // The clock is read as local calendar fields and turned into counts
  // directly, so no time-zone setting is needed.
  check_clock_year();
  // The week note of the first record shows in magenta.
  console_set_colour(kColourMagenta);
  stop_on_failure(read_almanac_file(pc_year));
  stop_on_failure(read_site_file());
  collect_start_warnings();
}

void run_program() {
  start_up();
  run_main_menu();
}
