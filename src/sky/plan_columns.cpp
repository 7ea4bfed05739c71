// The plan's chart columns, their figures, hour labels and visibility cells.
#include "sky/plan_columns.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Cuts a plan's steps into chart columns, then condenses per-step data into one value per column.
// The spans from plan_column_spans are the shared input: the figures, the hour labels and the
// visibility cells each walk the same list, so their results line up by column index. Hour labels
// are worked out in two passes, first choosing a spacing by trial and then recording the hours.
// The functions keep no state between calls.
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kHoursPerDay = 24;

// a / b rounded toward minus infinity, b > 0.
int64_t floor_div(int64_t a, int64_t b) {
  // Integer division truncates toward zero, so a negative quotient with a remainder is one too
  // high: -1 / 3600 gives 0 and is lowered to -1.
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int hour_of_day(int64_t whole_hour_clock) {
  // Flooring twice keeps the result in 0 to 23 before the clock's zero as well: -3600 is hour -1,
  // day -1, giving -1 + 24 = 23.
  const int64_t hours = floor_div(whole_hour_clock, kSecondsPerHour);
  return static_cast<int>(hours - floor_div(hours, kHoursPerDay) * kHoursPerDay);
}

// Calls `each(hour_clock)` for every whole hour of the PC clock in the
// column's time, in order.
template <typename Each>
void whole_hours_in(int64_t start_clock, const PlanColumnSpan& span, Each each) {
  const int64_t from = start_clock + static_cast<int64_t>(span.first_step) * kPlanStepSeconds;
  const int64_t to = start_clock + static_cast<int64_t>(span.last_step + 1) * kPlanStepSeconds;
  // Negating around floor_div rounds up to the first whole hour at or after `from`: 3601 gives
  // 7200, while 3600 stays. An hour equal to `to` is left to the next column, so adjoining columns
  // never share one.
  for (int64_t hour = -floor_div(-from, kSecondsPerHour) * kSecondsPerHour; hour < to;
       hour += kSecondsPerHour) {
    each(hour);
  }
}

// Whether labels every `every` hours each fall in a column of their own,
// kHourLabelCells apart.
bool labels_fit(int64_t start_clock, const std::vector<PlanColumnSpan>& spans, int every) {
  // Starts one label width before column 0, so a label there passes the distance test.
  int previous = -kHourLabelCells;
  bool fit = true;
  for (int column = 0; column < static_cast<int>(spans.size()) && fit; ++column) {
    whole_hours_in(start_clock, spans[static_cast<size_t>(column)], [&](int64_t hour) {
      if (hour_of_day(hour) % every != 0) return;
      // Two labels in one column are 0 apart and fail here too.
      if (column - previous < kHourLabelCells) fit = false;
      previous = column;
    });
  }
  return fit;
}

}  // namespace

std::vector<PlanColumnSpan> plan_column_spans(int step_count) {
  std::vector<PlanColumnSpan> spans;
  if (step_count <= 0) return spans;
  if (step_count <= kPlanDaySteps) {
    for (int first = 0; first < step_count; first += kPlanStepsPerColumnShort) {
      spans.push_back(
          PlanColumnSpan{first, std::min(first + kPlanStepsPerColumnShort, step_count) - 1});
    }
    return spans;
  }
  // 64-bit, so that c * n cannot overflow. With n above 144 each column gets at least two steps,
  // and each begins where the one before ended: 145 steps give 0-1 first and 142-144 last.
  const int64_t n = step_count;
  for (int64_t c = 0; c < kPlanColumnsLong; ++c) {
    spans.push_back(PlanColumnSpan{static_cast<int>(c * n / kPlanColumnsLong),
                                   static_cast<int>((c + 1) * n / kPlanColumnsLong) - 1});
  }
  return spans;
}

std::vector<PlanColumnFigures> plan_column_figures(const std::vector<PlanStepFigures>& steps,
                                                   const std::vector<PlanColumnSpan>& spans) {
  std::vector<PlanColumnFigures> columns;
  columns.reserve(spans.size());
  for (const PlanColumnSpan& span : spans) {
    PlanColumnFigures column{0, true, 0.0};
    for (int i = span.first_step; i <= span.last_step; ++i) {
      // Unchecked index: the spans must lie within `steps`.
      const PlanStepFigures& step = steps[static_cast<size_t>(i)];
      // The first step seeds the minimum; the initial 0 would otherwise win every time.
      column.satellites =
          i == span.first_step ? step.satellites : std::min(column.satellites, step.satellites);
      if (step.dop_valid) {
        column.pdop = std::max(column.pdop, step.pdop);
      } else {
        column.pdop_valid = false;
      }
    }
    columns.push_back(column);
  }
  return columns;
}

PlanHourLabels plan_hour_labels(int64_t start_clock, const std::vector<PlanColumnSpan>& spans) {
  // The widest spacing stands when the loop finds no fit; the loop tries them in ascending order,
  // so the first fit is the smallest.
  PlanHourLabels labels{kHourLabelSpacings[std::size(kHourLabelSpacings) - 1], {}, {}};
  for (const int every : kHourLabelSpacings) {
    if (labels_fit(start_clock, spans, every)) {
      labels.every_hours = every;
      break;
    }
  }
  labels.whole_hour.assign(spans.size(), -1);
  labels.label_hour.assign(spans.size(), -1);
  for (size_t column = 0; column < spans.size(); ++column) {
    whole_hours_in(start_clock, spans[column], [&](int64_t hour) {
      const int of_day = hour_of_day(hour);
      if (labels.whole_hour[column] < 0) labels.whole_hour[column] = of_day;
      // With labels every 6 hours, a column running from 05:00 to 09:00 gets whole hour 5 and
      // label hour 6.
      if (labels.label_hour[column] < 0 && of_day % labels.every_hours == 0) {
        labels.label_hour[column] = of_day;
      }
    });
  }
  return labels;
}

VisibilityChart visibility_chart(const std::vector<int16_t>& prns,
                                 const std::vector<std::vector<int16_t>>& above_per_step,
                                 const std::vector<PlanColumnSpan>& spans) {
  VisibilityChart chart;
  chart.prns = prns;
  chart.columns = spans.size();
  chart.cells.assign(prns.size() * spans.size(), VisibilityCell::empty);
  // The rows of each PRN, by PRN (a PRN may head more than one row).
  std::vector<std::pair<int16_t, size_t>> rows_by_prn;
  rows_by_prn.reserve(prns.size());
  for (size_t row = 0; row < prns.size(); ++row) rows_by_prn.emplace_back(prns[row], row);
  std::sort(rows_by_prn.begin(), rows_by_prn.end());
  std::vector<int> steps_above(prns.size(), 0);  // within the column
  // Not cleared between columns, which relies on no two spans sharing a step; -1 matches no step,
  // as negative ones are skipped.
  std::vector<int> last_step(prns.size(), -1);   // the step that counted last, per row
  for (size_t column = 0; column < spans.size(); ++column) {
    const PlanColumnSpan& span = spans[column];
    std::fill(steps_above.begin(), steps_above.end(), 0);
    for (int step = span.first_step; step <= span.last_step; ++step) {
      if (step < 0 || static_cast<size_t>(step) >= above_per_step.size()) continue;
      for (const int16_t prn : above_per_step[static_cast<size_t>(step)]) {
        // Row 0 is the lowest possible second member, so the search lands on the PRN's first row,
        // and the loop then credits each of its rows.
        auto it = std::lower_bound(rows_by_prn.begin(), rows_by_prn.end(),
                                   std::pair<int16_t, size_t>{prn, 0});
        for (; it != rows_by_prn.end() && it->first == prn; ++it) {
          if (last_step[it->second] == step) continue;
          last_step[it->second] = step;
          ++steps_above[it->second];
        }
      }
    }
    // Counts skipped steps too, so a column reaching past the list cannot become full.
    const int step_count = span.last_step - span.first_step + 1;
    for (size_t row = 0; row < prns.size(); ++row) {
      VisibilityCell& cell = chart.cells[row * chart.columns + column];
      if (steps_above[row] == step_count) {
        cell = VisibilityCell::full;
      } else if (steps_above[row] > 0) {
        cell = VisibilityCell::half;
      }
    }
  }
  return chart;
}
