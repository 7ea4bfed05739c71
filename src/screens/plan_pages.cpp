// The plan's visibility chart and passes, composed as pages.
#include "screens/plan_pages.h"

#include <algorithm>
#include <cstdio>

#include "orbit/calendar.h"
#include "platform/format_text.h"
#include "screens/plan_chart.h"
#include "screens/utf8_text.h"
#include "sky/plan_columns.h"

namespace {

// Turns a computed plan and its passes into ready-to-print pages, each a vector of text lines,
// without touching the screen or a file. Both page builders follow one path: build the title and
// the lines repeated on each page, ask rows_a_page how many rows fit, slice the rows into pages of
// that size, then let number_pages extend the titles once the total is known. Nothing is kept
// between calls, so a resized window is served by composing again with its new row count.
constexpr char32_t kAsciiFull = U'#';
constexpr char32_t kAsciiHalf = U':';
constexpr char32_t kBoxFull = U'\u2588';  // full block
constexpr char32_t kBoxHalf = U'\u2592';  // medium shade
constexpr char32_t kAsciiGutter = U'|';
constexpr char32_t kBoxGutter = U'\u2502';

// At least one row a page, however small the window.
int rows_a_page(int rows, int fixed, int most) {
  // A 24-row window gives a visibility page 24 - 4 - 2 = 18, cut to 16; a 5-row one gives -1,
  // raised to 1, so the callers' loops always advance. `most` must be at least 1, as std::clamp is
  // undefined when its bounds cross.
  return std::clamp(rows - fixed - kPlanPageFooterLines, 1, most);
}

// "MM-DD HH:MM:SS" of a PC-clock count.
std::string short_time(int64_t clock) {
  const CalendarFields f = calendar_fields(clock);
  // Always 14 characters for two-digit fields, the width passes_page_row reserves for a time.
  return format_text("%02d-%02d %02d:%02d:%02d", f.month, f.day, f.hour, f.minute, f.second);
}

// "page 2 of 3" after a title, for more than one page.
void number_pages(std::vector<std::vector<std::string>>* pages) {
  if (pages->size() < 2) return;
  for (size_t i = 0; i < pages->size(); ++i) {
    // Edits the title in place, so each page must already hold its title as its first line.
    std::string& title = (*pages)[i].front();
    title += format_text(", page %zu of %zu", i + 1, pages->size());
    // An overlong title loses its end, page number included, rather than wrapping and costing the
    // page a row.
    if (title.size() > static_cast<size_t>(kPlanLineWidth)) {
      title.resize(static_cast<size_t>(kPlanLineWidth));
    }
  }
}

// The mask as the titles say it: "10 deg" or "10 deg + horizon".
std::string mask_text(int mask_degrees, bool horizon) {
  return format_text("%d deg%s", mask_degrees, horizon ? " + horizon" : "");
}

}  // namespace

std::vector<std::vector<std::string>> compose_visibility_pages(const VisibilityPlan& plan,
                                                               const std::vector<int16_t>& prns,
                                                               bool utf8, int rows) {
  std::vector<std::vector<std::string>> pages;
  // Must come before the reads of steps[0] below.
  if (plan.steps.empty()) return pages;
  const std::vector<PlanColumnSpan> spans = plan_column_spans(static_cast<int>(plan.steps.size()));
  std::vector<std::vector<int16_t>> above;
  above.reserve(plan.steps.size());
  // Only the first `satellites` entries of a step's prns array are copied.
  for (const PlanStep& step : plan.steps)
    above.emplace_back(step.prns, step.prns + step.satellites);
  const VisibilityChart chart = visibility_chart(prns, above, spans);
  // The four blanks match the width of "%3d " in the rows, which puts the axis corner under the
  // gutter.
  const std::vector<std::string> axis =
      plan_axis_lines(plan_hour_labels(plan.steps[0].clock, spans), utf8, "    ");
  const char32_t full = utf8 ? kBoxFull : kAsciiFull;
  const char32_t half = utf8 ? kBoxHalf : kAsciiHalf;
  std::string legend = "Used by the plan: ";
  append_utf8(&legend, full);
  legend += " all of the time, ";
  append_utf8(&legend, half);
  legend += " part of it";
  const std::string title = "Visibility of each SV, above " +
                            mask_text(plan.mask_degrees, plan.horizon_used) + ", from " +
                            std::string(plan_date(plan.steps[0].clock).text);
  const size_t per_page =
      static_cast<size_t>(rows_a_page(rows, kVisibilityFixedLines, kVisibilityRowsPerPage));
  // The test for 0 yields one page with axis and legend even when the chart has no satellites.
  // With 32 satellites and 14 rows a page, the pages hold 14, 14 and 4.
  for (size_t first = 0; first == 0 || first < chart.prns.size(); first += per_page) {
    std::vector<std::string> page = {title};
    for (size_t row = first; row < std::min(first + per_page, chart.prns.size()); ++row) {
      std::string line = format_text("%3d ", chart.prns[row]);
      append_utf8(&line, utf8 ? kBoxGutter : kAsciiGutter);
      for (size_t column = 0; column < chart.columns; ++column) {
        switch (chart.at(row, column)) {
          case VisibilityCell::full: append_utf8(&line, full); break;
          case VisibilityCell::half: append_utf8(&line, half); break;
          case VisibilityCell::empty: line += ' '; break;
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // Trimming stops at the gutter at the latest, so a satellite that is never used still shows
      // its number and an empty bar.
      page.push_back(line);
    }
    // Title, axis, hours and legend are the four lines counted by kVisibilityFixedLines; a line
    // added here has to be added there.
    page.insert(page.end(), axis.begin(), axis.end());
    page.push_back(legend);
    pages.push_back(page);
    if (chart.prns.empty()) break;
  }
  number_pages(&pages);
  return pages;
}

std::string passes_page_row(const SatellitePass& pass) {
  const std::string rise = pass.rise ? short_time(pass.rise->clock) : "";
  const std::string rise_az = pass.rise ? format_text("%.1f", pass.rise->azimuth_deg) : "";
  const std::string set = pass.set ? short_time(pass.set->clock) : "";
  const std::string set_az = pass.set ? format_text("%.1f", pass.set->azimuth_deg) : "";
  // Missing values are empty strings padded to full width, so a blank rise leaves the later
  // columns in place. The widths end the columns at 25, 33 and 71 cells, where the header's "Az",
  // "Max el" and last "Az" end; change both together.
  std::string row = format_text("%3d  %-14s %5s   %5.1f  %-14s  %-14s %5s", pass.prn, rise.c_str(),
                                rise_az.c_str(), pass.max_elevation_deg,
                                short_time(pass.max_at).c_str(), set.c_str(), set_az.c_str());
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::vector<std::vector<std::string>> compose_passes_pages(const std::vector<SatellitePass>& passes,
                                                           int mask_degrees, bool horizon,
                                                           int rows) {
  const std::string title =
      "Passes above " + mask_text(mask_degrees, horizon) + ", times of the PC clock (month-day)";
  const std::string header =
      "PRN  Rise              Az  Max el  At              Set"
      "               Az";
  const std::string note = "A blank rise or set: in progress at the plan's start or end.";
  std::vector<std::vector<std::string>> pages;
  // Returning here also keeps the row limit below, passes.size(), from being 0.
  if (passes.empty()) {
    pages.push_back({title, "No satellite is above the mask within the plan."});
    return pages;
  }
  const size_t per_page =
      static_cast<size_t>(rows_a_page(rows, kPassesFixedLines, static_cast<int>(passes.size())));
  // With 40 passes in a 24-row window, 24 - 3 - 2 = 19 rows fit, giving pages of 19, 19 and 2.
  for (size_t first = 0; first < passes.size(); first += per_page) {
    std::vector<std::string> page = {title, header};
    for (size_t i = first; i < std::min(first + per_page, passes.size()); ++i) {
      page.push_back(passes_page_row(passes[i]));
    }
    page.push_back(note);
    pages.push_back(page);
  }
  number_pages(&pages);
  return pages;
}
