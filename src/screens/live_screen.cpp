// The live screens' wait: the clock's next second, a key or a redraw,
// whichever comes first.
#include "screens/live_screen.h"

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "sky/sky_view.h"

LiveEvent wait_for_live_event(int64_t shown, int64_t* clock) {
  *clock = read_clock_seconds();
  while (*clock == shown) {
    check_signals();
    switch (wait_for_key_or_next_second()) {
      case WaitOutcome::key: return LiveEvent::key;
      case WaitOutcome::redraw:
        // The frame shows the second it is drawn in.
        *clock = read_clock_seconds();
        return LiveEvent::draw;
      case WaitOutcome::next_second: *clock = read_clock_seconds(); break;
    }
  }
  return LiveEvent::draw;
}

void wait_after_failed_frame() {
  discard_waiting_keys();
  read_key();
}
