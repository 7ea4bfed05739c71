// Start-up: the clock-year check, the almanac, the site and the horizon,
// then the menu.
#include "shell/startup.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/notes.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "input/site.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "shell/fatal_error.h"
#include "shell/main_menu.h"
#include "shell/start_warnings.h"
#include "sky/horizon.h"

namespace {

// The clock year must lie in the years the week rule covers.
int16_t check_clock_year() {
  const int year = read_clock().year;
  if (year >= kFirstPcYear && year <= kLastPcYear) return static_cast<int16_t>(year);
  console_set_colour(kColourRed);
  console_bell();
  for (const char* line : kYearRefusal) {
    console_write(line);
    stdout_write("\n\n");
  }
  console_set_colour(kColourWhite);
  end_program(1);
}

// The almanac read into the session: the table as read for the listing, its
// usable records for everything else; a failure ends the program.
void keep_almanac(AlmanacReading reading, Session* session) {
  stop_on_failure(reading.failure);
  keep_almanac_reading(std::move(reading), session);
}

// The horizon into `sky` (load_site_horizon); its findings' lines.
std::vector<std::string> load_start_horizon(const InputNames& names, SkyChoices* sky) {
  SiteHorizon site_horizon = load_site_horizon(names.horizon);
  stop_on_failure(site_horizon.failure);
  sky->horizon = std::move(site_horizon.horizon);
  sky->horizon_name = std::move(site_horizon.name);
  return std::move(site_horizon.warning_lines);
}

}  // namespace

ProgramStart start_program(const InputNames& names) {
  ProgramStart start;
  Session& session = start.session;
  session.inputs = names;
  // The clock is read as local calendar fields and turned into counts
  // directly, so no time-zone setting is needed.
  session.pc_year = check_clock_year();
  // The week note of the first record shows in magenta.
  console_set_colour(kColourMagenta);
  keep_almanac(read_almanac_file(session.pc_year, console_note_sink(), names.almanac), &session);
  SiteReading site = read_site_file(names.site);
  stop_on_failure(site.failure);
  keep_site_reading(std::move(site), &session);
  collect_start_warnings(&session, load_start_horizon(names, &start.sky));
  return start;
}

Session start_up(const InputNames& names) { return start_program(names).session; }

void run_program(const InputNames& names) {
  ProgramStart start = start_program(names);
  run_main_menu(&start.session, &start.sky);
}
