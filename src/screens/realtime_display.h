// Menu key 1: the satellites above the site's horizon, redrawn every second.
#pragma once

void run_realtime_display();

// One refresh for the clock reading `clock` (calendar seconds of the PC
// clock): writes the screen's lines. Returns false when azimuth_elevation
// failed for a record (the failure text has then been written).
bool draw_realtime_refresh(long long clock);
