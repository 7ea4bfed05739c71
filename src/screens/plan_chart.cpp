// The plan's chart: satellite bars per 20 minutes, hours, PDOP marks, poor
// geometry, and the day's figures below.
#include "screens/plan_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orbit/gps_time.h"
#include "platform/format_text.h"
#include "screens/utf8_text.h"

namespace {

// Chart columns start after a gutter of this many cells ("%3d |").
constexpr int kGutter = 5;
// Longest line of the screen, in cells.
constexpr int kLineWidth = 79;
// Lines for the periods of poor geometry, and the notes below them.
constexpr int kPeriodLines = 3;
static_assert(kPlanChartNotes < kPeriodLines, "the periods keep a line");
// The hours labelled under the axis: every second one.
constexpr int kHourLabelEvery = 2;
constexpr int kHoursPerDay = 24;
// Steps per chart column.
constexpr int kStepsPerColumn = 2;
// Largest PDOP shown as a digit.
constexpr int kLargestPdopDigit = 9;

struct Glyphs {
  char32_t full;
  char32_t partial[8];  // by eighths of a cell, 1 to 7; [0] unused
  char32_t gutter;
  char32_t corner;
  char32_t axis;
  char32_t tick;
};

constexpr Glyphs kAscii = {U'#', {U' ', U':', U':', U':', U':', U':', U':', U':'}, U'|', U'+', U'-',
                           U'+'};
constexpr Glyphs kBoxes = {
    U'\u2588', {U' ', U'\u2581', U'\u2582', U'\u2583', U'\u2584', U'\u2585', U'\u2586', U'\u2587'},
    U'\u2502', U'\u2514',
    U'\u2500', U'\u2534'};

// One chart column: the worse of its steps.
struct Column {
  int satellites;
  bool pdop_valid;
  double pdop;
  bool poor;
  int hour;  // the whole hour of the PC clock within the column, or -1
};

std::vector<Column> chart_columns(const VisibilityPlan& plan) {
  std::vector<Column> columns;
  const int steps = static_cast<int>(plan.steps.size());
  for (int first = 0; first < steps && static_cast<int>(columns.size()) < kPlanChartColumns;
       first += kStepsPerColumn) {
    Column c{0, true, 0.0, false, -1};
    const int last = std::min(first + kStepsPerColumn, steps);
    for (int i = first; i < last; ++i) {
      const PlanStep& step = plan.steps[static_cast<size_t>(i)];
      c.satellites = i == first ? step.satellites : std::min(c.satellites, step.satellites);
      if (!step.dop.valid) {
        c.pdop_valid = false;
      } else {
        c.pdop = std::max(c.pdop, step.dop.pdop);
      }
      c.poor = c.poor || plan_step_poor(step);
    }
    const int64_t start = plan.steps[static_cast<size_t>(first)].clock;
    const int64_t end = start + static_cast<int64_t>(kStepsPerColumn) * kPlanStepSeconds;
    // The first whole hour at or after the column's start.
    int64_t hour = (start / kSecondsPerHour) * kSecondsPerHour;
    if (hour < start) hour += kSecondsPerHour;
    if (hour < end) c.hour = static_cast<int>((hour / kSecondsPerHour) % kHoursPerDay);
    columns.push_back(c);
  }
  return columns;
}

std::string gutter_text(const char* text) {
  char gutter[16];
  std::snprintf(gutter, sizeof gutter, "%-*s", kGutter, text);
  return gutter;
}

void bar_lines(const std::vector<Column>& columns, const Glyphs& glyphs,
               std::vector<std::string>* lines) {
  int largest = 0;
  for (const Column& c : columns) largest = std::max(largest, c.satellites);
  // Satellites per row, so that the tallest bar fits.
  const int scale = std::max(1, (largest + kPlanChartBarRows - 1) / kPlanChartBarRows);
  for (int level = kPlanChartBarRows; level >= 1; --level) {
    char label[16];
    if (level % 2 == 1) {
      std::snprintf(label, sizeof label, "%3d ", level * scale);
    } else {
      std::snprintf(label, sizeof label, "    ");
    }
    std::string line = label;
    append_utf8(&line, glyphs.gutter);
    const int floor_count = (level - 1) * scale;
    for (const Column& c : columns) {
      if (c.satellites >= level * scale) {
        append_utf8(&line, glyphs.full);
      } else if (c.satellites > floor_count) {
        const int eighths = (8 * (c.satellites - floor_count) + scale - 1) / scale;
        append_utf8(&line, eighths >= 8 ? glyphs.full : glyphs.partial[eighths]);
      } else {
        line += ' ';
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines->push_back(line);
  }
}

void axis_lines(const std::vector<Column>& columns, const Glyphs& glyphs,
                std::vector<std::string>* lines) {
  std::string axis = "  0 ";
  append_utf8(&axis, glyphs.corner);
  std::string hours = gutter_text("Hour");
  int free_from = 0;  // first chart column a new hour label may use
  for (int j = 0; j < static_cast<int>(columns.size()); ++j) {
    const Column& c = columns[static_cast<size_t>(j)];
    append_utf8(&axis, c.hour >= 0 ? glyphs.tick : glyphs.axis);
    if (c.hour >= 0 && c.hour % kHourLabelEvery == 0 && j >= free_from &&
        kGutter + j + 2 <= kLineWidth) {
      char label[16];
      std::snprintf(label, sizeof label, "%02d", c.hour);
      hours.resize(static_cast<size_t>(kGutter) + static_cast<size_t>(j), ' ');
      hours += label;
      free_from = j + 3;
    }
  }
  lines->push_back(axis);
  lines->push_back(hours);
}

void mark_lines(const std::vector<Column>& columns, std::vector<std::string>* lines) {
  std::string pdop = gutter_text("PDOP");
  std::string poor = gutter_text("Poor");
  for (const Column& c : columns) {
    if (!c.pdop_valid) {
      pdop += '-';
    } else {
      const double whole = std::ceil(c.pdop);
      pdop += whole > kLargestPdopDigit ? '+' : static_cast<char>('0' + static_cast<int>(whole));
    }
    poor += c.poor ? '!' : ' ';
  }
  while (!poor.empty() && poor.back() == ' ') poor.pop_back();
  lines->push_back(pdop);
  lines->push_back(poor);
}

// " and N more", for periods that do not fit.
std::string more_note(size_t left_out) {
  char note[32];
  std::snprintf(note, sizeof note, " and %zu more", left_out);
  return note;
}

// "HH:MM" of a PC-clock count.
std::string clock_time(int64_t clock) { return std::string(plan_date(clock).text + 11, 5); }

// `line` cut to the screen's width (the summary and notes are ASCII).
std::string fitted(std::string line) {
  if (line.size() > static_cast<size_t>(kLineWidth)) line.resize(static_cast<size_t>(kLineWidth));
  return line;
}

std::string highest_pdop_line(const VisibilityPlan& plan, const PlanSummary& summary) {
  std::string line = "Highest PDOP: ";
  if (summary.highest_pdop_step >= 0) {
    line += format_text(
        "%.2f at %s", summary.highest_pdop,
        plan_date(plan.steps[static_cast<size_t>(summary.highest_pdop_step)].clock).text);
  } else {
    line += "--";
  }
  if (summary.steps_without_pdop > 0) {
    line += format_text("; %d step%s without a figure", summary.steps_without_pdop,
                        summary.steps_without_pdop == 1 ? "" : "s");
  }
  return line;
}

// The periods of poor geometry on at most `line_count` lines.
std::vector<std::string> period_lines(const VisibilityPlan& plan, const PlanSummary& summary,
                                      int line_count) {
  std::string text = format_text("PDOP above %.0f or fewer than %d SV's:", kPoorPdop,
                                 kPoorSatellites);
  if (summary.poor_periods.empty()) text += " none";
  std::vector<std::string> lines;
  const size_t count = summary.poor_periods.size();
  for (size_t i = 0; i < count && !text.empty(); ++i) {
    const PlanPeriod& p = summary.poor_periods[i];
    std::string period(1, ' ');
    period += clock_time(plan.steps[static_cast<size_t>(p.first_step)].clock);
    period += '-';
    period += clock_time(plan_period_end(plan, p));
    if (i + 1 < count) period += ',';
    for (;;) {
      // On the last line, room is kept for a note of the periods left out.
      const bool last_line = static_cast<int>(lines.size()) == line_count - 1;
      const size_t note = last_line && i + 1 < count ? more_note(count - i - 1).size() : 0;
      if (text.size() + period.size() + note <= static_cast<size_t>(kLineWidth)) {
        text += period;
        break;
      }
      if (last_line) {
        lines.push_back(text + more_note(count - i));
        text.clear();
        break;
      }
      lines.push_back(text);
      text.assign(1, ' ');
    }
  }
  if (!text.empty()) lines.push_back(text);
  return lines;
}

void summary_lines(const VisibilityPlan& plan, const std::vector<std::string>& notes,
                   std::vector<std::string>* lines) {
  const PlanSummary summary = summarize_plan(plan);
  if (summary.fewest_step >= 0) {
    lines->push_back(fitted(format_text(
        "Fewest SV's above the mask: %d at %s", summary.fewest_satellites,
        plan_date(plan.steps[static_cast<size_t>(summary.fewest_step)].clock).text)));
    lines->push_back(fitted(highest_pdop_line(plan, summary)));
  } else {
    lines->emplace_back();
    lines->emplace_back();
  }
  const size_t shown_notes = std::min(notes.size(), static_cast<size_t>(kPlanChartNotes));
  const int period_room = kPeriodLines - static_cast<int>(shown_notes);
  std::vector<std::string> block = period_lines(plan, summary, period_room);
  for (size_t i = 0; i < shown_notes; ++i) block.push_back(fitted(notes[i]));
  for (std::string& l : block) lines->push_back(std::move(l));
  for (size_t i = block.size(); i < kPeriodLines; ++i) lines->emplace_back();
}

}  // namespace

std::vector<std::string> compose_plan_chart(const VisibilityPlan& plan, bool utf8,
                                            const std::vector<std::string>& notes) {
  const Glyphs& glyphs = utf8 ? kBoxes : kAscii;
  std::vector<std::string> lines;
  lines.reserve(kPlanChartLines);
  char title[128];
  if (plan.steps.empty()) {
    std::snprintf(title, sizeof title, "Visibility and DOP plan: no steps");
  } else {
    std::snprintf(title, sizeof title, "Visibility and DOP plan, SV's above %d deg, from %.24s",
                  plan.mask_degrees, calendar_text(plan.steps[0].clock).text);
  }
  lines.emplace_back(title);
  const std::vector<Column> columns = chart_columns(plan);
  bar_lines(columns, glyphs, &lines);
  axis_lines(columns, glyphs, &lines);
  mark_lines(columns, &lines);
  summary_lines(plan, notes, &lines);
  return lines;
}
