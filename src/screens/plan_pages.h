// Key 3's pages after the chart and the summary: the visibility chart (one
// row per satellite, one column per time bin) and the passes (rise, highest
// point and set of each satellite), as many pages of each as the window's
// rows need. Pure composition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sky/passes.h"
#include "sky/visibility_plan.h"

// Satellite rows of a visibility page, at most (32 satellites: two pages).
inline constexpr int kVisibilityRowsPerPage = 16;
// Lines of a visibility page besides its rows: the title, the axis, the
// hours and the legend (the screen adds kPlanPageFooterLines).
inline constexpr int kVisibilityFixedLines = 4;
// Lines of a passes page besides its rows: the title, the column header and
// the note on blank rises and sets.
inline constexpr int kPassesFixedLines = 3;

// The visibility pages of `plan` for the satellites `prns` (ascending; the
// satellites the plan may use), in a window of `rows` rows: each page a
// title, up to kVisibilityRowsPerPage rows (fewer when the window has less
// room, at least one) of "%3d |" and a cell per column of the plan's chart
// (plan_column_spans): full ('#', a full block in UTF-8) when the satellite
// is used at every step of the column, half (':', a shaded block) at some,
// blank at none; the axis and hours as under the chart; the legend. None
// for a plan without steps.
std::vector<std::vector<std::string>> compose_visibility_pages(const VisibilityPlan& plan,
                                                               const std::vector<int16_t>& prns,
                                                               bool utf8, int rows);

// The passes pages for `passes` (each satellite's in time order, the
// satellites by PRN) in a window of `rows` rows: a title, the column header
// and a row per pass ("%3d  MM-DD HH:MM:SS  az  max  MM-DD HH:MM:SS  MM-DD
// HH:MM:SS  az", a rise or set outside the plan blank), the note on blank
// rises and sets; as many pages as the rows need, one saying there are
// none when there are none. `mask_degrees` and `horizon` for the title.
std::vector<std::vector<std::string>> compose_passes_pages(const std::vector<SatellitePass>& passes,
                                                           int mask_degrees, bool horizon,
                                                           int rows);

// One row of a passes page.
std::string passes_page_row(const SatellitePass& pass);
