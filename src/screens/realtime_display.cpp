// Menu key 1: the almanac satellites above the site's horizon, redrawn at every
// change of the PC clock's second until a key is pressed.
#include "screens/realtime_display.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/format_text.h"
#include "platform/keyboard.h"
#include "screens/live_screen.h"
#include "screens/sky_failure.h"
#include "sky/sky_view.h"

namespace {

// Lines above the rows: title, empty, PC time, GPS time, age, empty, column header.
constexpr int kHeaderLines = 7;
// Offsets closer than this are the same, minutes (SITE.TXT's hours are decimals).
constexpr double kOffsetToleranceMinutes = 0.5;
constexpr double kMinutesPerHour = 60.0;

// The rows that fit in a window of `window_rows` (0: unknown, all of them)
// below the header, with `extra_lines` more lines wanted below the count.
// When they do not all fit, the last line left says how many are not shown.
size_t rows_that_fit(size_t rows, int window_rows, int extra_lines) {
  if (window_rows <= 0 || rows == 0) return rows;
  const int room = window_rows - kHeaderLines - extra_lines;  // lines for rows and count
  if (static_cast<long>(rows) <= room) return rows;
  return room > 1 ? static_cast<size_t>(room - 1) : 0;
}

// The rows and the count, with the unhealthy satellites' line and the
// clock-offset note below them, cut to the window. False, after the failure
// text, when azimuth and elevation cannot be computed for this site.
bool write_rows(const Session& session, const GpsTime& gps) {
  // Key 1 shows no mask: its mask is the horizon.
  const SkyView view = compute_sky_view(session.almanac, session.site.ecef, gps, kHorizonDegrees);
  if (!view.computed) {
    for (int i = 0; i < view.above_horizon; ++i) {
      stdout_write(realtime_row_text(view.satellites[i]).c_str());
    }
    write_sky_failure(view.failed_prn);
    return false;
  }
  const auto listed = static_cast<size_t>(view.above_horizon);
  char note[kClockOffsetNoteSize];
  const bool noted = clock_offset_note(session.site, note, sizeof note, session.inputs.site);
  const std::string unhealthy = realtime_unhealthy_text(view);
  const int extra_lines = (noted ? 1 : 0) + (unhealthy.empty() ? 0 : 1);
  const size_t shown = rows_that_fit(listed, console_size().rows, extra_lines);
  for (size_t i = 0; i < shown; ++i) stdout_write(realtime_row_text(view.satellites[i]).c_str());
  if (shown < listed) stdout_printf("\n... and %zu more", listed - shown);
  stdout_write(realtime_count_text(view.above_horizon).c_str());
  if (!unhealthy.empty()) stdout_printf("\n%s", unhealthy.c_str());
  if (noted) stdout_printf("\n%s", note);
  return true;
}

}  // namespace

bool clock_offset_note(const SiteConfig& site, char* text, size_t size,
                       std::string_view site_file) {
  int32_t offset = 0;
  if (!clock_utc_offset(&offset)) return false;
  return clock_offset_note_for(site, offset, text, size, site_file);
}

bool clock_offset_note_for(const SiteConfig& site, int32_t offset, char* text, size_t size,
                           std::string_view site_file) {
  const double hours = site.local_to_utc_hours;
  const double difference_minutes =
      offset / static_cast<double>(kSecondsPerMinute) - hours * kMinutesPerHour;
  if (std::fabs(difference_minutes) < kOffsetToleranceMinutes) return false;
  std::snprintf(text, size, "Note: the PC clock is now UTC%+.2f, %s says %+.2f",
                offset / kSecondsPerHourReal, shown_file_name(std::string(site_file)).c_str(),
                hours);
  return true;
}

std::string realtime_header_text(const SiteConfig& site, int64_t clock, const GpsTime& gps,
                                 double age_days, bool key_hint) {
  std::string text = format_text("     GPS SV's above LON: %f LAT: %f", site.position.longitude,
                                 site.position.latitude);
  if (key_hint) text += "   - any Key to Quit";
  // The calendar text ends in its own line feed.
  text += format_text("\n\nPC Local Time = %s", calendar_text(clock).text);
  text += format_text("GPS Week %ld           Secs %6.0f\n", static_cast<long>(gps.week),
                      gps.seconds_of_week);
  text += almanac_age_line(age_days);
  text += "\n\nPRN     Az      El          Rel XYZ (Km)      Range (Km)";
  return text;
}

std::string realtime_row_text(const SkySatellite& satellite) {
  return format_text("\n%2d    %6.2f  %6.2f  %6.0f  %6.0f  %6.0f   %6.0f", satellite.prn,
                     satellite.azimuth_degrees, satellite.elevation_degrees,
                     satellite.enu.east / kMetresPerKilometre,
                     satellite.enu.north / kMetresPerKilometre,
                     satellite.enu.up / kMetresPerKilometre, satellite.range_km);
}

std::string realtime_count_text(int count) { return format_text("  %d SV's", count); }

std::string realtime_unhealthy_text(const SkyView& view) {
  const std::vector<int16_t> prns = unhealthy_prns(view);
  if (prns.empty()) return {};
  std::string text = "Unhealthy in the almanac: PRN";
  for (size_t i = 0; i < prns.size(); ++i) text += format_text(i == 0 ? " %d" : ", %d", prns[i]);
  return text;
}

bool draw_realtime_refresh(const Session& session, long long clock) {
  console_begin_frame();
  const SiteConfig& site = session.site;
  const GpsTime gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  stdout_write(
      realtime_header_text(site, clock, gps, almanac_age_at(session.almanac, gps), true).c_str());
  const bool drawn = write_rows(session, gps);
  console_end_frame();
  return drawn;
}

void run_realtime_display(const Session& session) {
  discard_waiting_keys();
  int64_t shown = 0;
  for (;;) {
    // The next second, or at once a key (the screen ends) or a redraw (to
    // the window's new size).
    int64_t clock = 0;
    if (wait_for_live_event(shown, &clock) == LiveEvent::key) break;
    shown = clock;
    if (!draw_realtime_refresh(session, clock)) {
      wait_after_failed_frame();
      return;
    }
    if (key_waiting()) break;
  }
  discard_waiting_keys();
}
