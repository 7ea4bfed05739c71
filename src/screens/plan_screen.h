// Menu key 3: the visibility and DOP plan from a start and for hours asked
// for (now and 24 by default), appended to PLAN.CSV and shown as pages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "input/session.h"
#include "sky/sky_view.h"

// The years a typed start may lie in: the years the program runs in (the
// PC-clock years start-up takes, shell/startup.h).
inline constexpr int kFirstStartYear = 1999;
inline constexpr int kLastStartYear = 2036;

// A whole number typed at a prompt: an empty answer gives `fallback`, a
// whole number from `first` to `last` (decimal digits alone, blanks around
// it allowed) gives itself, anything else -1. first >= 0.
int parse_whole_answer(const char* answer, int fallback, int first, int last);
// The mask typed at the prompt: an empty answer gives 10, a whole number from
// 0 to 60 (blanks around it allowed) gives itself, anything else -1.
int parse_mask_answer(const char* answer);

// The window the pages are composed for when the platform does not know its size.
inline constexpr int kPlanScreenRows = 24;

// The last line of page `page` (from 0) of `pages`: "Page 1 of 5: any key for
// the next page, ESC for the menu", on the last "Page 5 of 5: any key for the menu".
std::string plan_page_keys(size_t page, size_t pages);

// The start typed at key 3's first prompt.
struct StartAnswer {
  bool typed;     // false: Enter alone, now
  int64_t clock;  // when typed: the PC-clock time, calendar seconds
};
// Reads the start: empty (blanks alone) for now, or "YYYY-MM-DD HH:MM" (blanks
// around it allowed) of a real date and time in kFirstStartYear to
// kLastStartYear, the seconds 0. False for any other answer.
bool parse_start_answer(const char* answer, StartAnswer* start);

// Asks the start (Enter: now), the hours (1 to 168, Enter: 24), the mask
// (Enter: 10) and, for a plan of two hours or more, the best window's hours
// (1 to the plan's hours less one, Enter: 2 or less), each again after an
// answer it refuses; computes the plan, appends it to PLAN.CSV (its title
// line, header and rows, under the file's lock) and shows its pages, each
// fitting the window: the chart, the summary (figures, best windows, the
// almanac's unhealthy satellites, the plan's notes), the visibility chart
// of each satellite the plan may use (16 a page at most), and the passes of
// those satellites within the plan. Any key shows the next page (after
// the last, the menu), ESC returns to the menu. ESC or the end of input at any prompt
// returns at once, with nothing written. A PLAN.CSV failure comes back at
// once, to be shown by the caller (bell, message, exit code 1).
// The plan counts the satellites key 2 would: above the mask and the
// horizon of `choices`, unhealthy ones only when key 2's `u` has them used.
Failure run_visibility_plan(const Session& session, const SkyChoices& choices = {});
