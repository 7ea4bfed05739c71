// The visibility and DOP plan of key 3 and `gpsalm plan`: the satellites above
// an elevation mask and their DOP in ten-minute steps, summed up, and as rows
// of PLAN.CSV.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "input/site.h"
#include "orbit/constants.h"
#include "orbit/dop.h"
#include "orbit/types.h"
#include "sky/sky_view.h"

inline constexpr int kPlanStepSeconds = 600;  // ten minutes
inline constexpr int kPlanStepsPerHour = static_cast<int>(kSecondsPerHour) / kPlanStepSeconds;
inline constexpr int kPlanDaySteps = 24 * kPlanStepsPerHour;  // 144

// The plan's length key 3 and `gpsalm plan` take by default (a day) and at
// most (a week), hours.
inline constexpr int kDefaultPlanHours = 24;
inline constexpr int kMaximumPlanHours = 168;

// A step counts as poor geometry with PDOP above this, or no figure at all.
inline constexpr double kPoorPdop = 6.0;
// A step counts as poor with fewer satellites than this above the mask.
inline constexpr int kPoorSatellites = 4;

struct PlanStep {
  int64_t clock;                     // PC clock of the step, calendar seconds
  GpsTime gps;                       // its GPS time, the site's offsets applied
  int satellites;                    // used: above the mask and horizon, health allowed
  int16_t prns[kMaxAlmanacRecords];  // their PRNs, ascending
  DopFigures dop;                    // of those satellites
};

struct VisibilityPlan {
  int mask_degrees;
  std::vector<PlanStep> steps;
  // The PRN azimuth_elevation failed for (a site on the polar axis); 0 otherwise.
  int16_t failed_prn;
  bool horizon_used = false;       // the mask had a horizon
  bool include_unhealthy = false;  // unhealthy satellites were used
};

// Steps start_clock, start_clock + 10 min, ... (step_count of them) at the
// site (its `ecef` set) under `mask` (its elevation mask whole degrees),
// each from the same GPS time, positions and counting as the live screens.
// False when azimuth_elevation fails (failed_prn set; the steps before stay).
bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site, int64_t start_clock,
                             const SkyMask& mask, int step_count, VisibilityPlan* plan);
// The same with an elevation mask alone: no horizon, unhealthy satellites not used.
bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site, int64_t start_clock,
                             int mask_degrees, int step_count, VisibilityPlan* plan);

bool plan_step_poor(const PlanStep& step);

// A run of consecutive poor steps, first to last.
struct PlanPeriod {
  int first_step;
  int last_step;
};

struct PlanSummary {
  int fewest_satellites;  // the plan's minimum count
  int fewest_step;        // its first step; -1 for a plan without steps
  // The plan's highest PDOP figure and its first step; -1 when no step has
  // a figure. Steps without one are counted apart.
  double highest_pdop;
  int highest_pdop_step;
  int steps_without_pdop;
  std::vector<PlanPeriod> poor_periods;
};

PlanSummary summarize_plan(const VisibilityPlan& plan);

// The PC clock at the end of a period: its last step's time plus one step
// (the time of the first step after it, or of the plan's end).
int64_t plan_period_end(const VisibilityPlan& plan, const PlanPeriod& period);

// PLAN.CSV's title line of one run, before its header, line feed included:
// "Visibility and DOP plan for NAME LON %f LAT %f, mask %d deg, almanac week
// %d toa %.0f", the site's name as the screen shows it (control characters
// as '?') without the blanks and line end after it, its longitude and
// latitude as key 1's title prints them, and the full week and toa of the
// table's last record (the one key 1's age line uses); then ", horizon
// NAME" with the horizon file's name as the screen shows it, when the plan
// has a horizon, and ", unhealthy SV's used" when it used them.
std::string plan_title_line(const VisibilityPlan& plan, const AlmanacTable& table,
                            const SiteConfig& site, std::string_view horizon_name = {});

// Key 1's age line for the plan's first step, "Almanac Epoch   8.25 days old
// --> Almanac needs UPDATING <--" (no line feed), when the table's age there
// is over kAlmanacUpdateDays (key 1's threshold); nothing otherwise or for a
// plan without steps.
std::optional<std::string> plan_almanac_note(const VisibilityPlan& plan, const AlmanacTable& table);

// A change of the machine's offset from UTC inside the plan (daylight saving
// of its zone), while the plan's times keep SITE.TXT's offset.
struct PlanClockChange {
  int64_t clock;   // the instant of the change, in the plan's times (PC clock), to the second
  int32_t offset;  // the machine's offset from then on, seconds east
};

// The first change of the machine's offset between the plan's first and
// last steps (each step's instant is its time less SITE.TXT's offset), found
// to the second; nothing when there is none or the platform does not know
// the machine's offsets.
std::optional<PlanClockChange> plan_clock_change(const VisibilityPlan& plan,
                                                 const SiteConfig& site);

// "Note: PC clock UTC+2.00 from 2026-03-29 02:00:00; plan keeps SITE.TXT's
// +1.00" (no line feed): the change, and that the plan's times stay on
// SITE.TXT's hours.
std::string plan_clock_change_line(const PlanClockChange& change, const SiteConfig& site,
                                   std::string_view site_file = kSiteFileName);

// The plan's notes for the screen below the summary and for standard error,
// in that order: plan_almanac_note, then the line of plan_clock_change.
std::vector<std::string> plan_notes(const VisibilityPlan& plan, const AlmanacTable& table,
                                    const SiteConfig& site,
                                    std::string_view site_file = kSiteFileName);

// The steps' times alone (each step's clock and GPS time, nothing seen):
// enough for plan_notes of a span of time whose sky is not planned, such
// as `gpsalm passes`'.
VisibilityPlan plan_times(const SiteConfig& site, int64_t start_clock, int step_count);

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

// Appends one run's block to PLAN.CSV: `title_line` (plan_title_line), the
// header and a row per step; nothing at all for a plan without steps. The
// title, the header and the first row reach the file in one write, and each
// later row whole, so that a run ended by a signal never leaves a header
// without rows. An exclusive advisory lock on the file is held from the title
// to the last row, so the blocks of runs at the same time stay whole; when
// another run holds it, `on_wait` is called once before waiting. Fails
// (report_file, "PLAN.CSV") when the file cannot be opened or written, as the
// reports do; the lines already written stay, and the file is closed.
Failure append_plan_file(const std::string& title_line, const VisibilityPlan& plan,
                         const std::function<void()>& on_wait);
