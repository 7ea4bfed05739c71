// The best windows of a plan: of all the stretches of W hours that start at
// one of the plan's ten-minute steps, the one with the best geometry and the
// one with the most satellites, for the plan's summary.
#pragma once
#include <optional>
#include <vector>

#include "sky/visibility_plan.h"

// What a window needs of one step of the plan.
struct PlanStepFigures {
  int satellites;  // above the mask (and horizon)
  bool dop_valid;  // a PDOP figure at this step
  double pdop;     // when dop_valid
};

// The window length the summary takes unless told otherwise, hours.
inline constexpr int kDefaultWindowHours = 2;

// The window lengths a plan of `plan_hours` takes: 1 to plan_hours - 1.
bool window_hours_allowed(int window_hours, int plan_hours);
// kDefaultWindowHours, capped at plan_hours - 1; 0 (no window) for a plan of
// one hour or less.
int default_window_hours(int plan_hours);

// A window: the steps first_step to last_step, both included,
// last_step = first_step + 6 W; shown as the times of those two steps.
struct PlanWindow {
  int first_step;
  int last_step;
  // The worst (highest) PDOP over its steps, when every step has a figure
  // (pdop_valid; pdop 0 otherwise), and the fewest satellites over them.
  bool pdop_valid;
  double pdop;
  int satellites;
};

struct BestWindows {
  // The window whose worst PDOP over its steps is the lowest, among those
  // with a PDOP figure at every step; none when there is no such window.
  std::optional<PlanWindow> lowest_pdop;
  // The window whose fewest satellites over its steps are the most.
  std::optional<PlanWindow> most_satellites;
};

// The best windows of `window_hours` hours (6 W + 1 steps) over `steps`, a
// tie going to the earliest window; both none when window_hours < 1 or the
// plan has fewer than 6 W + 1 steps. Linear in the number of steps.
BestWindows best_windows(const std::vector<PlanStepFigures>& steps, int window_hours);
