// The plan of satellites above a mask and their DOP, in ten-minute steps from
// a PC-clock time, summed up and written as PLAN.CSV's rows.
#include "sky/visibility_plan.h"

#include <algorithm>
#include <cstdio>

#include "orbit/calendar.h"
#include "orbit/gps_time.h"
#include "platform/text_file.h"
#include "sky/sky_view.h"

namespace {

void dop_field(char* field, size_t size, bool valid, double value) {
  if (valid) {
    std::snprintf(field, size, "%.2f", value);
  } else {
    std::snprintf(field, size, "--");
  }
}

constexpr const char* kPlanFile = "PLAN.CSV";

}  // namespace

bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site,
                             int64_t start_clock, int mask_degrees, int step_count,
                             VisibilityPlan* plan) {
  plan->mask_degrees = mask_degrees;
  plan->failed_prn = 0;
  plan->steps.clear();
  plan->steps.reserve(static_cast<size_t>(std::max(step_count, 0)));
  for (int i = 0; i < step_count; ++i) {
    PlanStep step{};
    step.clock = start_clock + static_cast<int64_t>(i) * kPlanStepSeconds;
    step.gps = gps_time_from_clock(step.clock, site.local_to_utc_seconds, site.gps_utc_seconds);
    const SkyView view = compute_sky_view(table, site.ecef, step.gps, mask_degrees);
    if (!view.computed) {
      plan->failed_prn = view.failed_prn;
      return false;
    }
    step.satellites = view.above_mask;
    std::copy(view.mask_prns, view.mask_prns + view.above_mask, step.prns);
    std::sort(step.prns, step.prns + view.above_mask);
    step.dop = view.dop;
    plan->steps.push_back(step);
  }
  return true;
}

bool plan_step_poor(const PlanStep& step) {
  return step.satellites < kPoorSatellites || !step.dop.valid || step.dop.pdop > kPoorPdop;
}

PlanSummary summarize_plan(const VisibilityPlan& plan) {
  PlanSummary summary{0, -1, true, 0.0, -1, {}};
  for (int i = 0; i < static_cast<int>(plan.steps.size()); ++i) {
    const PlanStep& step = plan.steps[static_cast<size_t>(i)];
    if (summary.fewest_step < 0 || step.satellites < summary.fewest_satellites) {
      summary.fewest_satellites = step.satellites;
      summary.fewest_step = i;
    }
    if (!step.dop.valid) {
      if (summary.highest_pdop_valid) summary.highest_pdop_step = i;
      summary.highest_pdop_valid = false;
    } else if (summary.highest_pdop_valid &&
               (summary.highest_pdop_step < 0 || step.dop.pdop > summary.highest_pdop)) {
      summary.highest_pdop = step.dop.pdop;
      summary.highest_pdop_step = i;
    }
    if (plan_step_poor(step)) {
      if (!summary.poor_periods.empty() && summary.poor_periods.back().last_step == i - 1) {
        summary.poor_periods.back().last_step = i;
      } else {
        summary.poor_periods.push_back(PlanPeriod{i, i});
      }
    }
  }
  if (!summary.highest_pdop_valid) summary.highest_pdop = 0.0;
  return summary;
}

PlanDate plan_date(int64_t clock) {
  const CalendarFields date = calendar_fields(clock);
  PlanDate text{};
  std::snprintf(text.text, sizeof text.text, "%04d-%02d-%02d %02d:%02d:%02d",
                static_cast<int>(date.year), date.month, date.day, date.hour, date.minute,
                date.second);
  return text;
}

std::string plan_csv_header() { return "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs\n"; }

std::string plan_csv_row(const PlanStep& step) {
  char fields[4][16];
  dop_field(fields[0], sizeof fields[0], step.dop.valid, step.dop.pdop);
  dop_field(fields[1], sizeof fields[1], step.dop.valid, step.dop.hdop);
  dop_field(fields[2], sizeof fields[2], step.dop.valid, step.dop.vdop);
  dop_field(fields[3], sizeof fields[3], step.dop.valid, step.dop.gdop);
  char head[256];
  std::snprintf(head, sizeof head, "%s,%d,%s,%s,%s,%s,", plan_date(step.clock).text,
                step.satellites, fields[0], fields[1], fields[2], fields[3]);
  std::string row = head;
  for (int i = 0; i < step.satellites; ++i) {
    if (i > 0) row += ' ';
    row += std::to_string(step.prns[i]);
  }
  row += '\n';
  return row;
}

std::vector<std::string> plan_csv_lines(const VisibilityPlan& plan) {
  std::vector<std::string> lines;
  lines.reserve(plan.steps.size() + 1);
  lines.push_back(plan_csv_header());
  for (const PlanStep& step : plan.steps) lines.push_back(plan_csv_row(step));
  return lines;
}

Failure append_plan_file(const std::vector<std::string>& lines) {
  TextFile* file = open_text_file(kPlanFile, "a");
  if (file == nullptr) return report_open_failure(kPlanFile);
  for (const std::string& line : lines) {
    if (!text_file_printf(file, "%s", line.c_str()) || !text_file_commit(file)) {
      close_text_file(file);
      return report_write_failure(kPlanFile);
    }
  }
  if (!close_text_file(file)) return report_write_failure(kPlanFile);
  return {};
}
