// The wait of the live screens (keys 1 and 2), which draw a frame at every
// change of the PC clock's second until a key ends them.
#pragma once
#include <cstdint>

enum class LiveEvent { draw, key };

// Waits, checking for signals at every wait and never spinning, until the
// clock's second differs from `shown` (the reading drawn last; 0 before the
// first frame), a key is waiting, or the screen is to be drawn again (a
// resize, a continue after a stop). `draw`: *clock is the reading to draw,
// the new second or, after a redraw, the clock read again. `key`: a key
// waits to be read, *clock is the reading last taken.
LiveEvent wait_for_live_event(int64_t shown, int64_t* clock);

// After a frame that ended in its failure text: only a key pressed after it
// counts; waits for one.
void wait_after_failed_frame();
