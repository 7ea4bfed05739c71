// The live sky plot: the same clock reading, GPS time and positions as key 1,
// drawn as a polar plot with the counts and the DOP beside it.
#include "screens/sky_plot.h"

#include <cstdio>
#include <string>

#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_caps.h"
#include "screens/live_screen.h"
#include "screens/realtime_display.h"
#include "screens/sky_failure.h"
#include "screens/sky_plot_frame.h"
#include "sky/sky_view.h"

namespace {

// The frame's lines as one text, without the empty lines at its end (the
// frame clears what is below).
std::string frame_text(const SkyFrame& frame) {
  size_t count = frame.lines.size();
  while (count > 0 && frame.lines[count - 1].empty()) --count;
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    text += frame.lines[i];
  }
  return text;
}

// The window the frame is composed for: the platform's, or 80 x 24 when it
// does not know (not a terminal).
ConsoleSize frame_size() {
  const ConsoleSize size = console_size();
  if (size.rows <= 0 || size.cols <= 0) return ConsoleSize{kSkyPlotRows, kSkyPlotColumns};
  return size;
}

// What a key does on this screen.
enum class KeyAction { mask_changed, leave };

KeyAction act_on_key(int key, int* mask, SkyChoices* choices) {
  if (key == 'u' || key == 'U') {
    choices->include_unhealthy = !choices->include_unhealthy;
    return KeyAction::mask_changed;
  }
  if (key == '+') {
    if (*mask < kMaximumMaskDegrees) ++*mask;
    return KeyAction::mask_changed;
  }
  if (key == '-') {
    if (*mask > kMinimumMaskDegrees) --*mask;
    return KeyAction::mask_changed;
  }
  return KeyAction::leave;
}

}  // namespace

bool draw_sky_plot_refresh(const Session& session, int64_t clock, int mask_degrees, int columns,
                           int rows, bool utf8, SkyBackground* background,
                           const SkyChoices& choices) {
  const SiteConfig& site = session.site;
  char note[kClockOffsetNoteSize];
  const bool noted = clock_offset_note(site, note, sizeof note, session.inputs.site);
  const GpsTime gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  const SkyView view =
      compute_sky_view(session.almanac, site.ecef, gps, sky_mask_of(choices, mask_degrees));
  const bool computed = view.computed;
  char time_line[64];
  char gps_line[64];
  std::snprintf(time_line, sizeof time_line, "PC Local Time = %.24s", calendar_text(clock).text);
  std::snprintf(gps_line, sizeof gps_line, "GPS Week %ld           Secs %6.0f",
                static_cast<long>(gps.week), gps.seconds_of_week);
  console_begin_frame();
  if (!computed) {
    stdout_printf("%s\n%s", time_line, gps_line);
    write_sky_failure(view.failed_prn);
    console_end_frame();
    return false;
  }
  const SkyPlotInput input{view.satellites,
                           view.above_horizon,
                           time_line,
                           gps_line,
                           view.above_mask,
                           view.dop,
                           mask_degrees,
                           columns,
                           rows,
                           utf8,
                           noted ? note : nullptr,
                           &choices.horizon,
                           choices.include_unhealthy};
  SkyFrame frame;
  compose_sky_frame(input, &frame, background);
  stdout_write(frame_text(frame).c_str());
  console_end_frame();
  return true;
}

void run_sky_plot(const Session& session, SkyChoices* kept) {
  SkyChoices own;
  SkyChoices& choices = kept != nullptr ? *kept : own;
  discard_waiting_keys();
  const bool utf8 = locale_is_utf8();
  int mask = kDefaultMaskDegrees;
  int64_t shown = 0;
  SkyBackground background;
  for (;;) {
    // The next second, or at once: a key ('+', '-' and 'u' draw again with
    // the new mask, any other ends the screen) or a redraw (to the window's
    // new size).
    int64_t clock = 0;
    if (wait_for_live_event(shown, &clock) == LiveEvent::key) {
      if (act_on_key(read_key(), &mask, &choices) == KeyAction::leave) break;
      clock = read_clock_seconds();
    }
    shown = clock;
    const ConsoleSize size = frame_size();
    if (!draw_sky_plot_refresh(session, clock, mask, size.cols, size.rows, utf8, &background,
                               choices)) {
      wait_after_failed_frame();
      return;
    }
  }
  discard_waiting_keys();
}
