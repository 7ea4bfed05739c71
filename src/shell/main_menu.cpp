// The main screen: banner, site block with the site's ECEF position, menu.
#include "shell/main_menu.h"

#include "input/site.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "screens/almanac_listing.h"
#include "screens/realtime_display.h"
#include "shell/fatal_error.h"
#include "sp3/lla_summary.h"
#include "sp3/xyz_export.h"

namespace {

void draw_main_screen() {
  // Lines cut at the window's width, so that the menu keeps its shape.
  console_set_line_cut(true);
  console_clear_screen();
  discard_waiting_keys();
  console_set_colour(kColourYellow);
  stdout_write("\n\t");
  console_write("Converts GPS YUMA almanac to Satellite Position -  by Quendry");
  stdout_write("\n\n");

  console_set_colour(kColourLightCyan);
  console_printf("    Site: %s\r\n", site.name);
  console_printf("Site LON: %.6f (d)\r\nSite LAT: %.6f (d)\r\nSite ALT:  %.2f (m)\r\n\r\n",
                 site.position.longitude, site.position.latitude, site.position.altitude);
  site.ecef = geodetic_to_ecef(site.position);
  console_printf("UTC to Local Time: %.2f (Hrs)\r\n", site.local_to_utc_hours);
  console_printf("          GPS-UTC: %ld (Sec)\r\n\r\n", static_cast<long>(site.gps_utc_seconds));
  console_printf("Site ECEF XYZ:  %.0f  %.0f  %.0f  (metres) \r\n", site.ecef.x, site.ecef.y,
                 site.ecef.z);

  console_set_colour(kColourWhite);
  discard_waiting_keys();
  stdout_write("\nESC = Quit Program\n\n");
  stdout_write("  1 = Numeric Display of Sats overhead in real time\n");
  stdout_write("  7 = Display Almanac\n");
  stdout_write("  8 = Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n");
  stdout_write("  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV\n");
  read_clock();
  char note[kClockOffsetNoteSize];
  if (clock_offset_note(note, sizeof note)) stdout_write(note);
  console_set_line_cut(false);
}

}  // namespace

bool main_menu_pass() {
  draw_main_screen();
  // A redraw (a resize, a continue after a stop) is any other key: the
  // screen is drawn again.
  switch (read_key_or_redraw()) {
    case kKeyEscape: return false;
    case '1': run_realtime_display(); break;
    case '7': almanac_listing(); break;
    case '8': stop_on_failure(run_lla_summary()); break;
    case '9': stop_on_failure(run_xyz_difference()); break;
    default: break;
  }
  return true;
}

void run_main_menu() {
  while (main_menu_pass()) {
  }
  end_program(0);
}
