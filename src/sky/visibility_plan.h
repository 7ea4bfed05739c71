// The visibility and DOP plan of key 3 and `gpsalm plan`: the satellites above
// an elevation mask and their DOP in ten-minute steps, summed up, and as rows
// of PLAN.CSV.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/almanac.h"
#include "input/site.h"
#include "orbit/constants.h"
#include "orbit/dop.h"
#include "orbit/types.h"

inline constexpr int kPlanStepSeconds = 600;  // ten minutes
inline constexpr int kPlanStepsPerHour = static_cast<int>(kSecondsPerHour) / kPlanStepSeconds;
inline constexpr int kPlanDaySteps = 24 * kPlanStepsPerHour;  // 144

// A step counts as poor geometry with PDOP above this, or no figure at all.
inline constexpr double kPoorPdop = 6.0;
// A step counts as poor with fewer satellites than this above the mask.
inline constexpr int kPoorSatellites = 4;

struct PlanStep {
  int64_t clock;                     // PC clock of the step, calendar seconds
  GpsTime gps;                       // its GPS time, the site's offsets applied
  int satellites;                    // above the mask
  int16_t prns[kMaxAlmanacRecords];  // their PRNs, ascending
  DopFigures dop;                    // of those satellites
};

struct VisibilityPlan {
  int mask_degrees;
  std::vector<PlanStep> steps;
  // The PRN azimuth_elevation failed for (a site on the polar axis); 0 otherwise.
  int16_t failed_prn;
};

// Steps start_clock, start_clock + 10 min, ... (step_count of them) at the
// site (its `ecef` set) with the mask, each from the same GPS time, positions
// and counting as the live screens. False when azimuth_elevation fails
// (failed_prn set; the steps before stay).
bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site,
                             int64_t start_clock, int mask_degrees, int step_count,
                             VisibilityPlan* plan);

bool plan_step_poor(const PlanStep& step);

// A run of consecutive poor steps, first to last.
struct PlanPeriod {
  int first_step;
  int last_step;
};

struct PlanSummary {
  int fewest_satellites;  // the day's minimum count
  int fewest_step;        // its first step; -1 for a plan without steps
  // The day's highest PDOP and its first step; when some step has no figure,
  // highest_pdop_valid is false and highest_pdop_step is the first such step.
  bool highest_pdop_valid;
  double highest_pdop;
  int highest_pdop_step;
  std::vector<PlanPeriod> poor_periods;
};

PlanSummary summarize_plan(const VisibilityPlan& plan);

// "YYYY-MM-DD HH:MM:SS" of a PC clock count (calendar seconds).
struct PlanDate {
  char text[72];  // room for any int fields, though dates have 19 characters
};
PlanDate plan_date(int64_t clock);

// The CSV text: "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs\n", and one row per
// step such as "2025-08-11 12:00:00,9,1.85,0.98,1.57,2.10,1 3 6 ...\n" with
// "--" for no figure. plan_csv_lines gives the header and every row.
std::string plan_csv_header();
std::string plan_csv_row(const PlanStep& step);
std::vector<std::string> plan_csv_lines(const VisibilityPlan& plan);

// Appends the lines to PLAN.CSV, each reaching the file whole. Fails
// (report_file, "PLAN.CSV") when the file cannot be opened or written, as the
// reports do; the lines already written stay, and the file is closed.
Failure append_plan_file(const std::vector<std::string>& lines);

