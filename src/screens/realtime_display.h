// Menu key 1: the satellites above the site's horizon, redrawn every second.
#pragma once

void run_realtime_display();

// One refresh for the clock reading `clock` (calendar seconds of the PC
// clock): writes the screen's lines as one frame, drawn over the old ones.
// Returns false when azimuth_elevation failed for a record (the failure text
// has then been written, ending the frame).
bool draw_realtime_refresh(long long clock);
