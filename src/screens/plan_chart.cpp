// The plan's chart: satellite bars per column of steps, hours, PDOP marks,
// poor geometry; and the summary of its figures and best windows.
#include "screens/plan_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/screen_text.h"
#include "orbit/calendar.h"
#include "platform/format_text.h"
#include "screens/utf8_text.h"
#include "sky/plan_columns.h"

namespace {

// Chart columns start after a gutter of this many cells ("%3d |").
constexpr int kGutter = 5;
// Largest PDOP shown as a digit.
constexpr int kLargestPdopDigit = 9;

// The characters the chart is drawn with. bar_lines and plan_axis_lines take either set through
// the same code, so each entry has to fill exactly one cell or the columns below one another drift
// apart.
struct Glyphs {
  char32_t full;
  char32_t partial[8];  // by eighths of a cell, 1 to 7; [0] unused
  char32_t gutter;
  char32_t corner;
  char32_t axis;
  char32_t tick;
};

// ASCII has no part-filled cells, so every height from 1 to 7 eighths is the same ':'.
constexpr Glyphs kAscii = {U'#', {U' ', U':', U':', U':', U':', U':', U':', U':'}, U'|', U'+', U'-',
                           U'+'};
// partial[n] is the block filled n eighths from below, so the order of the entries is what makes a
// bar's tip the right height.
constexpr Glyphs kBoxes = {
    U'\u2588', {U' ', U'\u2581', U'\u2582', U'\u2583', U'\u2584', U'\u2585', U'\u2586', U'\u2587'},
    U'\u2502', U'\u2514',
    U'\u2500', U'\u2534'};

// One chart column: the worst of its steps.
struct Column {
  int satellites;
  // When false, pdop holds no usable figure: mark_lines draws '-' without reading it, and the
  // column counts as poor.
  bool pdop_valid;
  double pdop;
  bool poor;
};

// One entry per step, in the plan's order. The step numbers best_windows gives back are used by
// window_span as indexes into plan.steps, so no step may be skipped here.
std::vector<PlanStepFigures> step_figures(const VisibilityPlan& plan) {
  std::vector<PlanStepFigures> steps;
  steps.reserve(plan.steps.size());
  for (const PlanStep& step : plan.steps) {
    steps.push_back(PlanStepFigures{step.satellites, step.dop.valid, step.dop.pdop});
  }
  return steps;
}

// Goes from steps to figures per step, then to figures per span, then adds the poor mark. Both
// limits are strict: a column with exactly kPoorSatellites satellites and a PDOP of exactly
// kPoorPdop is not poor.
std::vector<Column> chart_columns(const VisibilityPlan& plan,
                                  const std::vector<PlanColumnSpan>& spans) {
  std::vector<Column> columns;
  for (const PlanColumnFigures& f : plan_column_figures(step_figures(plan), spans)) {
    // A column is poor exactly when one of its steps is (plan_column_figures).
    const bool poor = f.satellites < kPoorSatellites || !f.pdop_valid || f.pdop > kPoorPdop;
    columns.push_back(Column{f.satellites, f.pdop_valid, f.pdop, poor});
  }
  return columns;
}

// Pads a row's name to kGutter cells so that its marks start under the first bar: "PDOP" becomes
// "PDOP ". A name longer than the gutter is not cut to it and would shift its row.
std::string gutter_text(const char* text) {
  char gutter[16];
  std::snprintf(gutter, sizeof gutter, "%-*s", kGutter, text);
  return gutter;
}

// Draws from the top row down. Row `level` stands for the satellites above (level - 1) * scale up
// to level * scale, and each column gets a full cell, a part-filled one or a space there. The
// scale is rounded up: one satellite more than there are rows makes it 2. It is at least 1, so an
// empty plan still divides by a valid scale.
void bar_lines(const std::vector<Column>& columns, const Glyphs& glyphs,
               std::vector<std::string>* lines) {
  int largest = 0;
  for (const Column& c : columns) largest = std::max(largest, c.satellites);
  // Satellites per row, so that the tallest bar fits.
  const int scale = std::max(1, (largest + kPlanChartBarRows - 1) / kPlanChartBarRows);
  for (int level = kPlanChartBarRows; level >= 1; --level) {
    char label[16];
    // Only odd rows are labelled, with the count at the row's top: level 3 at scale 2 reads 6.
    // Either label takes four cells and the gutter character is the fifth, which together make
    // kGutter.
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
        // Rounded up, so even one satellite above the row's floor shows and partial[0] is not
        // reached. At scale 3, one satellite gives (8 + 2) / 3 = 3 eighths and two give 6. At
        // large scales the result can reach 8, as with 8 of 9: (64 + 8) / 9 = 8, which is past the
        // array and so takes the full block.
        const int eighths = (8 * (c.satellites - floor_count) + scale - 1) / scale;
        append_utf8(&line, eighths >= 8 ? glyphs.full : glyphs.partial[eighths]);
      } else {
        line += ' ';
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A row without bars is still added, keeping the chart's height fixed; its gutter character
    // stops the trimming of spaces.
    lines->push_back(line);
  }
}

void mark_lines(const std::vector<Column>& columns, std::vector<std::string>* lines) {
  std::string pdop = gutter_text("PDOP");
  std::string poor = gutter_text("Poor");
  for (const Column& c : columns) {
    if (!c.pdop_valid) {
      pdop += '-';
    } else {
      // Rounded up, so the digit never makes the geometry look better than it is: 2.1 shows as 3,
      // 9.0 as 9 and 9.1 as '+'. Larger values take the '+' branch before the cast to int.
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
  // The longest 64-bit count has 20 digits, which makes a note of 30 characters and fits with its
  // null.
  char note[32];
  std::snprintf(note, sizeof note, " and %zu more", left_out);
  return note;
}

// "HH:MM" of a PC-clock count.
std::string clock_time(int64_t clock) { return std::string(plan_date(clock).text + 11, 5); }
// "YYYY-MM-DD HH:MM" of a PC-clock count.
std::string clock_minute(int64_t clock) { return std::string(plan_date(clock).text, 16); }

// `line` cut to `width` cells (the summary and notes are ASCII); kPlanNoLimit: whole.
std::string fitted(std::string line, int width = kPlanLineWidth) {
  if (width != kPlanNoLimit && line.size() > static_cast<size_t>(width)) {
    line.resize(static_cast<size_t>(width));
  }
  return line;
}

std::string highest_pdop_line(const VisibilityPlan& plan, const PlanSummary& summary) {
  std::string line = "Highest PDOP: ";
  // A negative step means that no step has a figure; it must be tested before it is used as an
  // index.
  if (summary.highest_pdop_step >= 0) {
    line += format_text(
        "%.2f at %s", summary.highest_pdop,
        plan_date(plan.steps[static_cast<size_t>(summary.highest_pdop_step)].clock).text);
  } else {
    line += "--";
  }
  // Added after either form, so a plan without any figure can read "Highest PDOP: --; 3 steps
  // without a figure".
  if (summary.steps_without_pdop > 0) {
    line += format_text("; %d step%s without a figure", summary.steps_without_pdop,
                        summary.steps_without_pdop == 1 ? "" : "s");
  }
  return line;
}

// The periods of poor geometry on at most `line_count` lines of `width`
// cells (kPlanNoLimit: one line, however long).
std::vector<std::string> period_lines(const VisibilityPlan& plan, const PlanSummary& summary,
                                      int line_count, int width) {
  // `text` is the line being filled. It becomes empty only when the last allowed line has been
  // closed with a note, and that ends the loop.
  std::string text =
      format_text("PDOP above %.0f or fewer than %d SV's:", kPoorPdop, kPoorSatellites);
  if (summary.poor_periods.empty()) text += " none";
  const size_t room = width == kPlanNoLimit ? std::string::npos : static_cast<size_t>(width);
  std::vector<std::string> lines;
  const size_t count = summary.poor_periods.size();
  for (size_t i = 0; i < count && !text.empty(); ++i) {
    const PlanPeriod& p = summary.poor_periods[i];
    std::string period(1, ' ');
    period += clock_time(plan.steps[static_cast<size_t>(p.first_step)].clock);
    period += '-';
    period += clock_time(plan_period_end(plan, p));
    if (i + 1 < count) period += ',';
    // Tries the period on the current line; if it does not fit, the line is stored and the same
    // period is tried on a new one. The new line's space and the period's own indent it by two.
    for (;;) {
      // On the last line, room is kept for a note of the periods left out.
      const bool last_line =
          line_count != kPlanNoLimit && static_cast<int>(lines.size()) == line_count - 1;
      // The note reserved here counts the periods after this one, while the note written below
      // counts this one too. With 5 periods and i = 2, room is kept for " and 2 more"; if that
      // fails, " and 3 more" is written, the very note reserved when the period before was placed
      // on this line.
      const size_t note = last_line && i + 1 < count ? more_note(count - i - 1).size() : 0;
      if (room == std::string::npos || text.size() + period.size() + note <= room) {
        text += period;
        break;
      }
      if (last_line) {
        lines.push_back(text + more_note(count - i));
        // Emptied so that the line just stored is not added a second time after the loop.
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

// "2026-12-24 13:00 to 15:00": a window's start and end, the end's date too
// when it is another day.
std::string window_span(const VisibilityPlan& plan, const PlanWindow& window) {
  const int64_t first = plan.steps[static_cast<size_t>(window.first_step)].clock;
  const int64_t last = plan.steps[static_cast<size_t>(window.last_step)].clock;
  const std::string start = clock_minute(first);
  const std::string end = clock_minute(last);
  // The first 10 characters are the date. On the same day the end loses 11, the date and its
  // space; otherwise it stays whole, as in "2026-12-24 22:00 to 2026-12-25 01:00".
  return start + " to " + (start.compare(0, 10, end, 0, 10) == 0 ? end.substr(11) : end);
}

// Gives either no lines or exactly two, the PDOP window first, whether or not a window was found.
// compose_plan_summary relies on this when it sets the last two lines apart.
std::vector<std::string> window_lines(const VisibilityPlan& plan, int window_hours) {
  std::vector<std::string> lines;
  if (window_hours < 1) return lines;
  const BestWindows best = best_windows(step_figures(plan), window_hours);
  const std::string head = format_text("Best %d h for ", window_hours);
  if (best.lowest_pdop) {
    lines.push_back(head + "PDOP: " + window_span(plan, *best.lowest_pdop) +
                    format_text(", highest PDOP %.2f", best.lowest_pdop->pdop));
  } else {
    lines.push_back(head + "PDOP: none (no window with a PDOP figure at every step)");
  }
  if (best.most_satellites) {
    lines.push_back(head + "SV's: " + window_span(plan, *best.most_satellites) +
                    format_text(", at least %d SV's", best.most_satellites->satellites));
  } else {
    lines.push_back(head + "SV's: none");
  }
  return lines;
}

// The plan's hours, start and mask: the summary page's title; with a horizon,
// its file's name on a line of its own (after the rest it would not fit 80
// columns).
std::vector<std::string> summary_title(const VisibilityPlan& plan, const PlanSummaryPage& page) {
  std::string title =
      format_text("Plan summary: %d hour%s", page.hours, page.hours == 1 ? "" : "s");
  if (!plan.steps.empty()) title += " from " + std::string(plan_date(plan.steps[0].clock).text);
  title += format_text(", SV's above %d deg", plan.mask_degrees);
  if (!plan.horizon_used) return {fitted(title)};
  return {fitted(title + " + horizon"), fitted("Horizon file: " + screen_text(page.horizon_name))};
}

}  // namespace

// `corner_gutter` has to be one cell short of kGutter, since the corner character fills the last
// one; compose_plan_chart passes "  0 ", the zero of the bars' scale.
std::vector<std::string> plan_axis_lines(const PlanHourLabels& labels, bool utf8,
                                         const char* corner_gutter) {
  const Glyphs& glyphs = utf8 ? kBoxes : kAscii;
  std::string axis = corner_gutter;
  append_utf8(&axis, glyphs.corner);
  std::string hours = gutter_text("Hour");
  int free_from = 0;  // first chart column a new hour label may use
  for (int j = 0; j < static_cast<int>(labels.whole_hour.size()); ++j) {
    const size_t column = static_cast<size_t>(j);
    append_utf8(&axis, labels.whole_hour[column] >= 0 ? glyphs.tick : glyphs.axis);
    const int label = labels.label_hour[column];
    // A label takes two cells and must end within the line. The next may start three columns on,
    // leaving a space between: after one at column 4, the next is at 7 or later. The resize below
    // therefore only pads and never cuts an earlier label.
    if (label >= 0 && j >= free_from && kGutter + j + 2 <= kPlanLineWidth) {
      char text[16];
      std::snprintf(text, sizeof text, "%02d", label);
      hours.resize(static_cast<size_t>(kGutter) + column, ' ');
      hours += text;
      free_from = j + 3;
    }
  }
  return {axis, hours};
}

std::vector<std::string> plan_summary_lines(const VisibilityPlan& plan, int window_hours, int width,
                                            int period_line_count) {
  std::vector<std::string> lines;
  const PlanSummary summary = summarize_plan(plan);
  // Without a fewest step there is nothing to report, and the index below would be negative.
  if (summary.fewest_step < 0) return lines;
  lines.push_back(fitted(
      format_text("Fewest SV's above the mask: %d at %s", summary.fewest_satellites,
                  plan_date(plan.steps[static_cast<size_t>(summary.fewest_step)].clock).text),
      width));
  lines.push_back(fitted(highest_pdop_line(plan, summary), width));
  // These lines are already wrapped to the width, so they are not passed through fitted, which
  // would cut periods off instead.
  for (std::string& line : period_lines(plan, summary, period_line_count, width)) {
    lines.push_back(std::move(line));
  }
  for (const std::string& line : window_lines(plan, window_hours)) {
    lines.push_back(fitted(line, width));
  }
  return lines;
}

// An empty result means there is no line to show; the caller tests for it to decide on the
// spacing.
std::string plan_unhealthy_line(const std::vector<int16_t>& unhealthy, bool used) {
  if (unhealthy.empty()) return {};
  std::string line =
      std::string("Unhealthy in the almanac, ") + (used ? "used" : "not used") + ": PRN";
  for (size_t i = 0; i < unhealthy.size(); ++i) {
    line += format_text(i == 0 ? " %d" : ", %d", unhealthy[i]);
  }
  return line;
}

std::vector<std::string> compose_plan_summary(const VisibilityPlan& plan,
                                              const PlanSummaryPage& page, int rows) {
  std::vector<std::string> tail;  // below the figures
  const std::string unhealthy = plan_unhealthy_line(page.unhealthy, plan.include_unhealthy);
  // The empty line above the tail is added only when something follows it.
  if (!unhealthy.empty() || !page.notes.empty()) tail.emplace_back();
  if (!unhealthy.empty()) tail.push_back(fitted(unhealthy));
  for (const std::string& note : page.notes) tail.push_back(fitted(note));
  // Title, an empty line, the fewest and highest lines, an empty line and
  // the two window lines around the periods.
  const int windows = page.window_hours >= 1 ? 3 : 0;
  std::vector<std::string> lines = summary_title(plan, page);
  lines.emplace_back();
  // Counts every line except the periods, including the one or two title lines already in `lines`.
  // With a one-line title, window lines and no tail, this is 2 + 2 + 3 = 7 plus the footer.
  const int fixed = static_cast<int>(lines.size()) + 2 + windows + static_cast<int>(tail.size()) +
                    kPlanPageFooterLines;
  // The periods get what is left of the page but at least one line, so on a very short page the
  // result can be longer than `rows`.
  const int period_room = std::max(1, rows - fixed);
  std::vector<std::string> figures =
      plan_summary_lines(plan, page.window_hours, kPlanLineWidth, period_room);
  // The window lines after an empty line of their own.
  const size_t window_count = page.window_hours >= 1 && figures.size() >= 2 ? 2 : 0;
  for (size_t i = 0; i < figures.size(); ++i) {
    // The window lines are the last two figures, so the gap goes before them however many period
    // lines there are. With fewer than two figures window_count is 0 and the unsigned subtraction
    // is not reached.
    if (window_count > 0 && i == figures.size() - window_count) lines.emplace_back();
    lines.push_back(std::move(figures[i]));
  }
  for (std::string& line : tail) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> compose_plan_chart(const VisibilityPlan& plan, bool utf8) {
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
  // The bars, the axis and the marks are all built from these same spans, which keeps them aligned
  // column by column.
  const std::vector<PlanColumnSpan> spans = plan_column_spans(static_cast<int>(plan.steps.size()));
  const std::vector<Column> columns = chart_columns(plan, spans);
  bar_lines(columns, glyphs, &lines);
  const int64_t start = plan.steps.empty() ? 0 : plan.steps[0].clock;
  for (std::string& line : plan_axis_lines(plan_hour_labels(start, spans), utf8, "  0 ")) {
    lines.push_back(std::move(line));
  }
  mark_lines(columns, &lines);
  return lines;
}
