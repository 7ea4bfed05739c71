// The time columns of the plan's charts: which steps each column takes, the
// column's figures (the worse of its steps), the hours labelled under the
// axis, and the visibility chart's cells per satellite and column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sky/plan_windows.h"

// Columns of a chart of a plan longer than 24 hours.
inline constexpr int kPlanColumnsLong = 72;
// Steps per column of a plan of up to 24 hours (20 minutes a column).
inline constexpr int kPlanStepsPerColumnShort = 2;

// The steps first_step to last_step of the plan, both included.
struct PlanColumnSpan {
  int first_step;
  int last_step;
};

// The columns of a plan of `step_count` steps: up to 144 steps (24 hours),
// two steps a column (the last column one step for an odd count); longer,
// 72 columns, column c taking steps floor(c n / 72) to
// floor((c + 1) n / 72) - 1 of the n steps. None for no steps.
std::vector<PlanColumnSpan> plan_column_spans(int step_count);

// A column's figures: the fewest satellites of its steps, and the worst
// (highest) PDOP of them; pdop_valid false when some step has no figure
// (pdop then the worst of those that have one, 0 when none has). A column
// is poor geometry exactly when one of its steps is, so these figures
// decide it as they decide a step.
struct PlanColumnFigures {
  int satellites;
  bool pdop_valid;
  double pdop;
};

// The figures of each column of `spans` over `steps` (one per plan step).
std::vector<PlanColumnFigures> plan_column_figures(const std::vector<PlanStepFigures>& steps,
                                                   const std::vector<PlanColumnSpan>& spans);

// The spacings the hour labels may take, hours; each divides 24, so a
// labelled hour of the day is labelled on every day.
inline constexpr int kHourLabelSpacings[] = {2, 6, 12, 24};
// Cells from one label's start to the next one's at least: a two-digit hour
// and a blank.
inline constexpr int kHourLabelCells = 3;

// The hours under a chart's axis. A column's time is its first step's PC
// clock to its last step's plus one step.
struct PlanHourLabels {
  int every_hours;  // one of kHourLabelSpacings
  // Per column: the first whole hour of the PC clock within the column, hour
  // of the day 0 to 23, or -1 when the column holds none (where the axis
  // takes a tick).
  std::vector<int> whole_hour;
  // Per column: the first whole hour within it whose hour of the day is a
  // multiple of every_hours, or -1 (where a label stands).
  std::vector<int> label_hour;
};

// The hour labels of the columns `spans` of a plan whose first step is at
// PC-clock count `start_clock`: the smallest spacing of kHourLabelSpacings
// at which each labelled hour falls in a column of its own at least
// kHourLabelCells columns after the one before (24 when none does).
PlanHourLabels plan_hour_labels(int64_t start_clock, const std::vector<PlanColumnSpan>& spans);

// One cell of the visibility chart.
enum class VisibilityCell {
  empty,  // below the mask or horizon at every step of the column
  half,   // above at some of its steps
  full,   // above at every one
};

// The visibility chart: a row per satellite, a column per span; cells row
// by row.
struct VisibilityChart {
  std::vector<int16_t> prns;  // the rows
  size_t columns = 0;
  std::vector<VisibilityCell> cells;  // prns.size() x columns

  VisibilityCell at(size_t row, size_t column) const { return cells[row * columns + column]; }
};

// The cells for the satellites `prns` (in the rows' order) over the columns
// `spans`, from the PRNs above the mask and horizon at each step
// (above_per_step[i] for step i, in any order). A PRN given twice at one
// step counts once; PRNs that are no row are passed over; a step beyond the
// list counts as one without satellites.
VisibilityChart visibility_chart(const std::vector<int16_t>& prns,
                                 const std::vector<std::vector<int16_t>>& above_per_step,
                                 const std::vector<PlanColumnSpan>& spans);
