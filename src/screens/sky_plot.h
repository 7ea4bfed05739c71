// The live sky plot: the satellites above the horizon on a polar plot with
// the DOP of those above an elevation mask, redrawn every second.
#pragma once
#include <cstdint>

#include "input/session.h"
#include "screens/sky_plot_frame.h"
#include "sky/sky_view.h"

// The window the plot is drawn for until the platform reports its size.
inline constexpr int kSkyPlotColumns = 80;
inline constexpr int kSkyPlotRows = 24;

// One refresh for the clock reading `clock` (calendar seconds of the PC
// clock) with the mask and `choices` (the site's horizon, unhealthy
// satellites used or not), written as one frame. Returns false when
// azimuth_elevation failed for a record (the failure text has then been
// written, ending the frame). A live screen passes the `background` it keeps
// from frame to frame.
bool draw_sky_plot_refresh(const Session& session, int64_t clock, int mask_degrees, int columns,
                           int rows, bool utf8, SkyBackground* background = nullptr,
                           const SkyChoices& choices = {});

// Runs the screen: a redraw at each change of the clock's second and at each
// change of the mask; '+' and '-' move the mask by one degree within 0 to 60,
// 'u' (or 'U') turns the use of unhealthy satellites on or off in `choices`
// (kept for key 3; none: the screen's own), any other key returns.
void run_sky_plot(const Session& session, SkyChoices* choices = nullptr);
