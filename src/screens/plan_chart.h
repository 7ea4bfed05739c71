// The chart of the day's plan, composed as text lines for an 80 x 24 screen.
#pragma once
#include <string>
#include <vector>

#include "sky/visibility_plan.h"

// Columns of the chart, one per two steps (20 minutes): 24 hours.
inline constexpr int kPlanChartColumns = kPlanDaySteps / 2;
// Rows of the satellite bars.
inline constexpr int kPlanChartBarRows = 11;
// Lines compose_plan_chart gives; the screen adds its last three.
inline constexpr int kPlanChartLines = 21;
// Notes the chart shows below its summary, at most.
inline constexpr int kPlanChartNotes = 2;

// The title; satellites above the mask as bars, the fewer of each column's
// two steps, with a scale at the left; the hours of the PC clock; a row of
// PDOP marks (the whole number at or above the worse of the two steps, '+'
// above 9, '-' for no figure); a row of '!' under poor geometry; then the
// fewest satellites, the highest PDOP figure with its time (and how many
// steps had none), and the periods of poor geometry from their first step's
// time to their end, on three lines; the `notes` (plan_notes, at most
// kPlanChartNotes) take the last of those lines, the periods keeping at
// least one. Box drawing and block characters with `utf8`, ASCII otherwise.
// kPlanChartLines lines, none longer than 79 cells.
std::vector<std::string> compose_plan_chart(const VisibilityPlan& plan, bool utf8,
                                            const std::vector<std::string>& notes = {});
