// The live sky plot: the satellites above the horizon on a polar plot with
// the DOP of those above an elevation mask, redrawn every second.
#pragma once
#include <cstdint>

// The window the plot is drawn for until the platform reports its size.
inline constexpr int kSkyPlotColumns = 80;
inline constexpr int kSkyPlotRows = 24;

// One refresh for the clock reading `clock` (calendar seconds of the PC
// clock) with the mask, written as one frame. Returns false when
// azimuth_elevation failed for a record (the failure text has then been
// written, ending the frame).
bool draw_sky_plot_refresh(int64_t clock, int mask_degrees, int columns, int rows, bool utf8);

// Runs the screen: a redraw at each change of the clock's second and at each
// change of the mask; '+' and '-' move the mask by one degree within 0 to 60,
// any other key returns.
void run_sky_plot();
