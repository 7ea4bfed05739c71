// The plan's chart and its summary, composed as text lines for an 80 x 24
// screen: the first two of key 3's pages, the summary's figures also for
// `gpsalm plan`'s standard error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sky/plan_columns.h"
#include "sky/plan_windows.h"
#include "sky/visibility_plan.h"

// Columns of a day's chart, one per two steps (20 minutes): 24 hours.
inline constexpr int kPlanChartColumns = kPlanDaySteps / 2;
// Rows of the satellite bars.
inline constexpr int kPlanChartBarRows = 11;
// Lines compose_plan_chart gives.
inline constexpr int kPlanChartLines = 16;
// Longest line of the plan's pages, in cells.
inline constexpr int kPlanLineWidth = 79;
// plan_summary_lines without a width limit (standard error) or a limit on
// the periods' lines.
inline constexpr int kPlanNoLimit = 0;

// The title; satellites above the mask as bars, the fewest of each column's
// steps (plan_column_spans: two steps a column up to 24 hours, 72 columns
// for a longer plan), with a scale at the left; the hours of the PC clock
// (plan_hour_labels: every 2, 6, 12 or 24 hours, whichever fits); a row of
// PDOP marks (the whole number at or above the worst of the column's steps,
// '+' above 9, '-' when a step has no figure); a row of '!' under poor
// geometry. Box drawing and block characters with `utf8`, ASCII otherwise.
// kPlanChartLines lines, none longer than 79 cells.
std::vector<std::string> compose_plan_chart(const VisibilityPlan& plan, bool utf8);

// The summary's figures: the fewest satellites and the highest PDOP figure
// with their times (and how many steps had none); the periods of poor
// geometry from their first step's time to their end, on at most
// `period_lines` lines (kPlanNoLimit: as many as they take), the last of
// them saying how many are left out; and, with a window (window_hours of
// 1 or more), the two best windows of that many hours:
//   Best 2 h for PDOP: 2026-12-24 13:00 to 15:00, highest PDOP 1.95
//   Best 2 h for SV's: 2026-12-24 22:40 to 00:40, at least 9 SV's
// (the end's date too when it is another day; "none (...)" when no window
// has a PDOP figure at every step). Lines cut to `width` cells (kPlanNoLimit:
// not cut, the periods on one line).
std::vector<std::string> plan_summary_lines(const VisibilityPlan& plan, int window_hours, int width,
                                            int period_lines);

// The line naming the almanac's unhealthy satellites, "Unhealthy in the
// almanac, not used: PRN 4, 17" (", used:" when the plan used them); empty
// without any.
std::string plan_unhealthy_line(const std::vector<int16_t>& unhealthy, bool used);

// What the summary page shows besides the plan's figures.
struct PlanSummaryPage {
  int hours;                       // the plan's length
  int window_hours;                // 0: none
  std::string horizon_name;        // the horizon file's name; empty without one
  std::vector<int16_t> unhealthy;  // the almanac's unhealthy PRNs
  std::vector<std::string> notes;  // the start's clock note, then plan_notes
};

// The summary page for a window of `rows` rows: a title naming the plan's
// hours, start and mask (and horizon), then plan_summary_lines, the
// unhealthy line and the notes, the periods giving up lines so that the
// rest fits (rows less the page's closing lines, kPlanPageFooterLines).
std::vector<std::string> compose_plan_summary(const VisibilityPlan& plan,
                                              const PlanSummaryPage& page, int rows);

// Lines below every page's text: an empty line and the page's keys.
inline constexpr int kPlanPageFooterLines = 2;

// The axis under a chart whose columns have `labels` (plan_hour_labels),
// after `corner_gutter` (four cells): the corner, a tick under each column
// that holds a whole hour, a line elsewhere; then "Hour" and the labelled
// hours, two digits each at their column, at least three cells apart.
std::vector<std::string> plan_axis_lines(const PlanHourLabels& labels, bool utf8,
                                         const char* corner_gutter);
