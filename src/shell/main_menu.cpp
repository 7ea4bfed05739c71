// The main screen: banner, site block with the site's ECEF position, menu.
#include "shell/main_menu.h"

#include "common/screen_text.h"
#include "orbit/ecef_geodetic.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "screens/almanac_listing.h"
#include "screens/realtime_display.h"
#include "screens/lla_summary_screen.h"
#include "screens/plan_screen.h"
#include "screens/sky_plot.h"
#include "screens/xyz_screen.h"
#include "shell/fatal_error.h"
#include "shell/start_warnings.h"

namespace {

// Takes the session by pointer because drawing also changes it: the site's ECEF position is worked
// out here, so this must run before a job that reads it.
void draw_main_screen(Session* session) {
  SiteConfig& site = session->site;
  // Lines cut at the window's width, so that the menu keeps its shape.
  console_set_line_cut(true);
  console_clear_screen();
  discard_waiting_keys();
  console_set_colour(kColourYellow);
  stdout_write("\n\t");
  console_write("Converts GPS YUMA almanac to Satellite Position -  by Quendry");
  stdout_write("\n\n");

  console_set_colour(kColourLightCyan);
  // File text and numbers as the screen can show them: no control
  // characters, no number wider than a line.
  console_printf("    Site: %s\r\n", screen_text(site.name, true).c_str());
  console_printf("Site LON: %s (d)\r\nSite LAT: %s (d)\r\nSite ALT:  %s (m)\r\n\r\n",
                 screen_number("%.6f", site.position.longitude).c_str(),
                 screen_number("%.6f", site.position.latitude).c_str(),
                 screen_number("%.2f", site.position.altitude).c_str());
  // Recomputed from the geodetic position at each draw and stored through the reference, so the
  // jobs started from the menu find it in the session.
  site.ecef = geodetic_to_ecef(site.position);
  console_printf("UTC to Local Time: %s (Hrs)\r\n",
                 screen_number("%.2f", site.local_to_utc_hours).c_str());
  // The cast makes the argument match %ld whatever integer type the field has.
  console_printf("          GPS-UTC: %ld (Sec)\r\n\r\n", static_cast<long>(site.gps_utc_seconds));
  console_printf(
      "Site ECEF XYZ:  %s  %s  %s  (metres) \r\n", screen_number("%.0f", site.ecef.x).c_str(),
      screen_number("%.0f", site.ecef.y).c_str(), screen_number("%.0f", site.ecef.z).c_str());
  write_start_warnings(*session);

  console_set_colour(kColourWhite);
  // Drops keys pressed while the site block was being drawn, so they do not pick a menu entry.
  discard_waiting_keys();
  stdout_write("\nESC = Quit Program\n\n");
  stdout_write("  1 = Numeric Display of Sats overhead in real time\n");
  stdout_write("  2 = Sky plot of Sats overhead in real time\n");
  stdout_write("  3 = Visibility and DOP plan for the next 24 hours\n");
  stdout_write("  7 = Display Almanac\n");
  stdout_write("  8 = Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n");
  stdout_write("  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV\n");
  read_clock();
  char note[kClockOffsetNoteSize];
  if (clock_offset_note(site, note, sizeof note, session->inputs.site)) stdout_write(note);
  // Undoes the cut set at the top; a return added before this line would leave it on for the
  // screen that follows.
  console_set_line_cut(false);
}

}  // namespace

// False for Escape alone; after a job or an unlisted key it is true, and the next pass redraws the
// screen.
bool main_menu_pass(Session* session, SkyChoices* sky) {
  draw_main_screen(session);
  const Session& inputs = *session;
  // A redraw (a resize, a continue after a stop) is any other key: the
  // screen is drawn again.
  switch (read_key_or_redraw()) {
    case kKeyEscape: return false;
    case '1': run_realtime_display(inputs); break;
    case '2': run_sky_plot(inputs, sky); break;
    // Key 2 gets the pointer and can change the choices; the plan is handed their current state. A
    // failure here ends the program with exit code 1 instead of returning to the menu.
    case '3': stop_on_failure(run_visibility_plan(inputs, *sky)); break;
    case '7': almanac_listing(inputs.almanac_as_read); break;
    case '8': stop_on_failure(run_lla_summary(inputs)); break;
    case '9': stop_on_failure(run_xyz_difference(inputs)); break;
    default: break;
  }
  return true;
}

// The choices last for this one pass only, starting from their defaults.
bool main_menu_pass(Session* session) {
  SkyChoices sky;
  return main_menu_pass(session, &sky);
}

// One `sky` serves every pass, so choices carry over from one to the next. Does not return: Escape
// ends the loop, then the program with exit code 0.
void run_main_menu(Session* session, SkyChoices* sky) {
  while (main_menu_pass(session, sky)) {
  }
  end_program(0);
}
