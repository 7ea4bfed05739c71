// One frame of the sky plot, composed as text lines: a polar plot of the
// satellites above the horizon (north up, east right) beside the time, the
// counts, the mask and the DOP figures. Pure composition, no output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orbit/dop.h"
#include "screens/sky_geometry.h"
#include "sky/horizon.h"
#include "sky/sky_view.h"

struct SkyPlotInput {
  // The satellites above the horizon, each with its health and whether it is
  // masked (below the mask or the site's horizon at its azimuth).
  const SkySatellite* satellites;
  int satellite_count;    // how many: the count above the horizon
  const char* time_line;  // "PC Local Time = Mon Aug 11 12:00:00 2025", as key 1 shows it
  const char* gps_line;   // "GPS Week 2379           Secs 151218", as key 1 shows it
  int above_mask;         // the satellites used
  DopFigures dop;         // of the satellites used
  int mask_degrees;
  int columns;  // window size, cells
  int rows;
  bool utf8;  // braille circles and box drawing; plain ASCII otherwise
  // The clock-offset note as key 1 shows it ("Note: the PC clock is now
  // UTC+2.00, SITE.TXT says +1.00"), or null for none.
  const char* note = nullptr;
  // The site's horizon, drawn as a line of its own; null or no points: none.
  const Horizon* horizon = nullptr;
  bool include_unhealthy = false;  // key u: unhealthy satellites used
};

// A PRN as drawn: its first digit at (row, column).
struct SkyLabel {
  int16_t prn;
  int row;
  int column;
};

struct SkyFrame {
  std::vector<std::string> lines;  // one per window row, trailing blanks dropped
  std::vector<SkyLabel> labels;    // where each satellite's PRN was drawn
  int labels_left_out = 0;         // PRNs that found no free place (tiny windows only)
  SkyGeometry geometry{};
};

// The horizon's line on the plot.
inline constexpr char32_t kSkyHorizonAscii = U'#';
inline constexpr char32_t kSkyHorizonBox = U'\u2592';  // medium shade

// The keys' line: what `u` does next, with unhealthy satellites left out or
// used (include_unhealthy).
std::string sky_keys_line(bool include_unhealthy);

// The circles of a window size and character set, drawn once and kept by a
// live screen for the frames after: they depend on nothing else.
struct SkyBackground {
  int columns = 0;
  int rows = 0;
  bool utf8 = false;
  std::vector<char32_t> cells;
};

// Composes the frame. Each satellite's PRN is drawn where its azimuth and
// elevation fall, in parentheses for a satellite unhealthy in the almanac;
// two labels on a row keep at least one blank cell between them, the
// compass letters count as labels, and a label that would break that is
// moved to the nearest free cell inside the horizon (a row counting as two
// columns), the satellites taken from the highest elevation down. The
// site's horizon, where it stands above 0 degrees, is a line of
// kSkyHorizonAscii (kSkyHorizonBox in UTF-8) under the labels. When some
// PRNs find no free place (a small window with many satellites near one
// another), the panel says how many below its counts ("Not shown:      5
// SV's"). Below the DOP figures the panel lists the masked satellites
// ("Below mask:") and the unhealthy ones ("Unhealthy, not used:", or
// "Unhealthy, used:" with include_unhealthy); the keys' line says what `u`
// does next. No line is longer than columns - 1 cells.
// With `background`, the circles are taken from it when it holds those of
// this window and character set, and kept there otherwise.
void compose_sky_frame(const SkyPlotInput& input, SkyFrame* frame,
                       SkyBackground* background = nullptr);
