// The plan of satellites above a mask and their DOP, in ten-minute steps from
// a PC-clock time, summed up and written as PLAN.CSV's rows.
#include "sky/visibility_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/screen_text.h"
#include "orbit/calendar.h"
#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/format_text.h"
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
// Lines of a block that reach the file in its first write: title, header, first row.
constexpr size_t kFirstWriteLines = 3;

// The machine's offset at the instant of a PC-clock count in SITE.TXT's offset.
bool machine_offset_at(int64_t clock, const SiteConfig& site, int32_t* offset) {
  // PC-clock time less the site's offset from UTC is UTC, the instant to ask the platform about.
  // Noon at an offset of 3600 s asks about 11:00 UTC.
  return clock_utc_offset_at_instant(clock - site.local_to_utc_seconds, offset);
}

}  // namespace

bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site, int64_t start_clock,
                             int mask_degrees, int step_count, VisibilityPlan* plan) {
  SkyMask mask;
  mask.elevation_deg = mask_degrees;
  return compute_visibility_plan(table, site, start_clock, mask, step_count, plan);
}

bool compute_visibility_plan(const AlmanacTable& table, const SiteConfig& site, int64_t start_clock,
                             const SkyMask& mask, int step_count, VisibilityPlan* plan) {
  // The cast drops any fraction, so a mask of 10.5 would be applied as 10.5 but titled as 10.
  plan->mask_degrees = static_cast<int>(mask.elevation_deg);
  plan->failed_prn = 0;
  plan->horizon_used = !mask.horizon.points.empty();
  plan->include_unhealthy = mask.include_unhealthy;
  // The caller's plan may hold an earlier run; its steps go before new ones are added, so indices
  // start at 0 again.
  plan->steps.clear();
  // A negative count cast to size_t would ask for an enormous reservation; it becomes 0 here and
  // the loop below does not run.
  plan->steps.reserve(static_cast<size_t>(std::max(step_count, 0)));
  for (int i = 0; i < step_count; ++i) {
    PlanStep step{};
    // The index is widened before the multiplication so that the product is formed in 64 bits.
    // Step 3 lies 1800 s after the start.
    step.clock = start_clock + static_cast<int64_t>(i) * kPlanStepSeconds;
    step.gps = gps_time_from_clock(step.clock, site.local_to_utc_seconds, site.gps_utc_seconds);
    const SkyView view = compute_sky_view(table, site.ecef, step.gps, mask);
    if (!view.computed) {
      plan->failed_prn = view.failed_prn;
      return false;
    }
    step.satellites = view.above_mask;
    // The view lists PRNs in table order; the copy is sorted because a step promises them
    // ascending. Entries past `satellites` stay 0 and must not be read as PRNs.
    std::copy(view.mask_prns, view.mask_prns + view.above_mask, step.prns);
    std::sort(step.prns, step.prns + view.above_mask);
    step.dop = view.dop;
    plan->steps.push_back(step);
  }
  return true;
}

// The validity test comes before the PDOP comparison, so a PDOP without a valid figure is not
// compared. Exactly 4 satellites with a PDOP of exactly 6.0 is not poor.
bool plan_step_poor(const PlanStep& step) {
  return step.satellites < kPoorSatellites || !step.dop.valid || step.dop.pdop > kPoorPdop;
}

PlanSummary summarize_plan(const VisibilityPlan& plan) {
  PlanSummary summary{0, -1, 0.0, -1, 0, {}};
  for (int i = 0; i < static_cast<int>(plan.steps.size()); ++i) {
    const PlanStep& step = plan.steps[static_cast<size_t>(i)];
    // An index of -1 means nothing recorded yet, so the first step is taken whatever its count.
    // The strict comparison keeps the earliest of equals: counts 7, 5, 5 give step 1.
    if (summary.fewest_step < 0 || step.satellites < summary.fewest_satellites) {
      summary.fewest_satellites = step.satellites;
      summary.fewest_step = i;
    }
    if (!step.dop.valid) {
      ++summary.steps_without_pdop;
    } else if (summary.highest_pdop_step < 0 || step.dop.pdop > summary.highest_pdop) {
      summary.highest_pdop = step.dop.pdop;
      summary.highest_pdop_step = i;
    }
    // A poor step extends the last period when that one ended on the step before, and opens a new
    // one otherwise. Poor steps 3, 4 and 7 give the periods 3 to 4 and 7 to 7.
    if (plan_step_poor(step)) {
      if (!summary.poor_periods.empty() && summary.poor_periods.back().last_step == i - 1) {
        summary.poor_periods.back().last_step = i;
      } else {
        summary.poor_periods.push_back(PlanPeriod{i, i});
      }
    }
  }
  return summary;
}

// The period must come from this same plan, as its last step is used as an index unchecked. A last
// step at 12:20 gives an end of 12:30.
int64_t plan_period_end(const VisibilityPlan& plan, const PlanPeriod& period) {
  return plan.steps[static_cast<size_t>(period.last_step)].clock + kPlanStepSeconds;
}

std::string plan_title_line(const VisibilityPlan& plan, const AlmanacTable& table,
                            const SiteConfig& site, std::string_view horizon_name) {
  std::string_view name(site.name);
  const size_t kept = name.find_last_not_of(" \t\r\n");
  // A name that is empty or all blanks finds no character to keep; the npos case turns it into an
  // empty name.
  name = name.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  // With an empty table the title still prints, with week 0 and toa 0.
  const AlmanacRecord* last = table.count > 0 ? &table.records[table.count - 1] : nullptr;
  std::string title = format_text(
      "Visibility and DOP plan for %s LON %f LAT %f, mask %d deg, almanac week %d toa %.0f",
      screen_text(name).c_str(), site.position.longitude, site.position.latitude, plan.mask_degrees,
      last != nullptr ? static_cast<int>(last->week) : 0, last != nullptr ? last->toa : 0.0);
  if (plan.horizon_used) title += ", horizon " + screen_text(horizon_name);
  if (plan.include_unhealthy) title += ", unhealthy SV's used";
  return title + "\n";
}

std::optional<std::string> plan_almanac_note(const VisibilityPlan& plan,
                                             const AlmanacTable& table) {
  if (plan.steps.empty()) return std::nullopt;
  const double age_days = almanac_age_at(table, plan.steps[0].gps);
  if (!almanac_needs_updating(age_days)) return std::nullopt;
  return almanac_age_line(age_days);
}

// Compares the machine's offset at every step with that of the first and, at the first difference,
// narrows the ten-minute gap by bisection. Two changes that cancel out between neighbouring steps
// go unnoticed. If the platform cannot give an offset at any instant asked for, there is no result
// at all.
std::optional<PlanClockChange> plan_clock_change(const VisibilityPlan& plan,
                                                 const SiteConfig& site) {
  if (plan.steps.empty()) return std::nullopt;
  int32_t first = 0;
  if (!machine_offset_at(plan.steps[0].clock, site, &first)) return std::nullopt;
  for (size_t i = 1; i < plan.steps.size(); ++i) {
    int32_t offset = 0;
    if (!machine_offset_at(plan.steps[i].clock, site, &offset)) return std::nullopt;
    if (offset == first) continue;
    // The change lies after step i - 1 and at or before step i: halve the
    // gap down to the second.
    int64_t before = plan.steps[i - 1].clock;
    int64_t after = plan.steps[i].clock;
    // Throughout, `before` has the first step's offset and `after` a different one. A gap of 600 s
    // goes to 300, then 150, and is down to one second after at most ten halvings, leaving `after`
    // as the first second of the new offset.
    while (after - before > 1) {
      const int64_t middle = before + (after - before) / 2;
      int32_t there = 0;
      if (!machine_offset_at(middle, site, &there)) return std::nullopt;
      if (there == first) {
        before = middle;
      } else {
        after = middle;
        // Kept in step with `after`, so that the offset returned is the one in force at the
        // instant returned.
        offset = there;
      }
    }
    return PlanClockChange{after, offset};
  }
  return std::nullopt;
}

std::string plan_clock_change_line(const PlanClockChange& change, const SiteConfig& site,
                                   std::string_view site_file) {
  // The change holds seconds and the site hours, so the first is divided: 7200 prints as +2.00.
  // The date's text lives in a temporary that lasts until this call has returned.
  return format_text("Note: PC clock UTC%+.2f from %s; plan keeps %s's %+.2f",
                     change.offset / kSecondsPerHourReal, plan_date(change.clock).text,
                     shown_file_name(std::string(site_file)).c_str(), site.local_to_utc_hours);
}

std::vector<std::string> plan_notes(const VisibilityPlan& plan, const AlmanacTable& table,
                                    const SiteConfig& site, std::string_view site_file) {
  std::vector<std::string> notes;
  if (std::optional<std::string> age = plan_almanac_note(plan, table)) notes.push_back(*age);
  if (const std::optional<PlanClockChange> change = plan_clock_change(plan, site)) {
    notes.push_back(plan_clock_change_line(*change, site, site_file));
  }
  return notes;
}

VisibilityPlan plan_times(const SiteConfig& site, int64_t start_clock, int step_count) {
  // The steps keep 0 satellites and no DOP, so summarize_plan would call every one of them poor;
  // such a plan serves for its times alone.
  VisibilityPlan plan{0, {}, 0};
  plan.steps.reserve(static_cast<size_t>(std::max(step_count, 0)));
  for (int i = 0; i < step_count; ++i) {
    PlanStep step{};
    step.clock = start_clock + static_cast<int64_t>(i) * kPlanStepSeconds;
    step.gps = gps_time_from_clock(step.clock, site.local_to_utc_seconds, site.gps_utc_seconds);
    plan.steps.push_back(step);
  }
  return plan;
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
  // Must be filled in the header's column order: PDOP, HDOP, VDOP, GDOP.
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
    // Blanks between the PRNs, not commas, keep the whole list in one CSV column. A step without
    // satellites leaves that column empty.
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

Failure append_plan_file(const std::string& title_line, const VisibilityPlan& plan,
                         const std::function<void()>& on_wait) {
  // Comes before the lock and the open, so a plan without steps does not even create the file.
  if (plan.steps.empty()) return {};
  std::vector<std::string> lines = plan_csv_lines(plan);
  // Puts the title at index 0, the header at 1 and the first row at 2, the three lines
  // kFirstWriteLines counts.
  lines.insert(lines.begin(), title_line);
  // Taken before the file is opened and released after it is closed; every way out from here on
  // must unlock, and close first when the file is open.
  const ReportLock lock = lock_report_file(kPlanFile, on_wait);
  TextFile* file = open_text_file(kPlanFile, "a");
  if (file == nullptr) {
    unlock_report_file(lock);
    return report_open_failure(kPlanFile);
  }
  // Title and header are appended without a commit, which comes with the first row at i = 2; from
  // then on each row is committed by itself. A failed append skips the commit.
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first lines are appended together and committed as one write.
    if (!text_file_append(file, lines[i].data(), lines[i].size()) ||
        ((i + 1 >= kFirstWriteLines || i + 1 == lines.size()) && !text_file_commit(file))) {
      close_text_file(file);
      unlock_report_file(lock);
      return report_write_failure(kPlanFile);
    }
  }
  // The result is kept while the lock is released, and a failed close then counts as a write
  // failure.
  const bool closed = close_text_file(file);
  unlock_report_file(lock);
  if (!closed) return report_write_failure(kPlanFile);
  return {};
}
