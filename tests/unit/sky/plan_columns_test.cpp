// The plan's chart columns: the steps each takes (two a column up to 24
// hours, 72 columns beyond), their figures against a loop over their steps,
// today's 24-hour chart rebuilt from them, the hour labels' spacing, and the
// visibility chart's cells against the plan's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/gps_time.h"
#include "screens/plan_chart.h"
#include "sky/visibility_plan.h"
#include "sky/plan_columns.h"
#include "support/sky_test_support.h"

namespace {

// A whole, even hour: the hour labels expected below (12 in column 0 of a week) rest on this start
// being noon.
const int64_t kMonday = calendar_seconds(2025, 8, 11, 12, 0, 0);

// Keeps the three values of a step that the columns are worked out from. The PDOP is carried over
// even where its flag is false, so readers have to test the flag first.
std::vector<PlanStepFigures> figures_of(const VisibilityPlan& plan) {
  std::vector<PlanStepFigures> steps;
  for (const PlanStep& s : plan.steps) {
    steps.push_back(PlanStepFigures{s.satellites, s.dop.valid, s.dop.pdop});
  }
  return steps;
}

TEST(PlanColumns, TwoStepsAColumnUpToADaySeventyTwoColumnsBeyond) {
  struct SpanCase {
    int steps;
    size_t columns;
  };
  // The counts sit on both sides of each change: 7 steps leave a last column of one step, 144 is
  // the last count at two a column, and 145 is the first spread over 72 columns, of 2 or 3 steps
  // each.
  for (const SpanCase c : {SpanCase{0, 0}, SpanCase{1, 1}, SpanCase{6, 3}, SpanCase{7, 4},
                           SpanCase{143, 72}, SpanCase{144, 72}, SpanCase{145, 72},
                           SpanCase{150, 72}, SpanCase{294, 72}, SpanCase{1008, 72}}) {
    SCOPED_TRACE(c.steps);
    const std::vector<PlanColumnSpan> spans = plan_column_spans(c.steps);
    ASSERT_EQ(spans.size(), c.columns);
    // The columns take the steps in order, each once.
    int next = 0;
    for (const PlanColumnSpan& span : spans) {
      // Each span has to begin where the one before ended, which rules out gaps and overlaps
      // together.
      EXPECT_EQ(span.first_step, next);
      EXPECT_GE(span.last_step, span.first_step);
      const int size = span.last_step - span.first_step + 1;
      if (c.steps <= 144) {
        EXPECT_TRUE(size == 2 || (size == 1 && span.last_step == c.steps - 1));
      } else {
        // Beyond a day the sizes differ by one at most: 294 / 72 is 4, so a column holds 4 or 5
        // steps.
        EXPECT_TRUE(size == c.steps / 72 || size == c.steps / 72 + 1) << size;
      }
      next = span.last_step + 1;
    }
    // Catches steps left off at the end, and holds for 0 steps too, where the loop never runs.
    EXPECT_EQ(next, c.steps);
  }
  // Column c of n steps: floor(c n / 72) to floor((c + 1) n / 72) - 1.
  const std::vector<PlanColumnSpan> spans = plan_column_spans(150);
  EXPECT_EQ(spans[35].first_step, 72);  // 72.9
  EXPECT_EQ(spans[35].last_step, 74);   // 75 - 1
  EXPECT_EQ(spans[36].first_step, 75);  // 75
  EXPECT_EQ(spans[36].last_step, 76);   // 77.08 - 1
  // 71 x 150 / 72 is 147.9, and the last column ends at 150 - 1, so rounding down loses no step.
  EXPECT_EQ(spans[71].first_step, 147);
  EXPECT_EQ(spans[71].last_step, 149);
  // 1008 is 14 x 72, so the columns come out equal.
  for (const PlanColumnSpan& span : plan_column_spans(1008)) {
    EXPECT_EQ(span.last_step - span.first_step, 13);
  }
}

TEST(PlanColumns, FiguresAreTheWorstOfTheColumnsSteps) {
  // A fixed seed gives the same steps on each run, so a failure can be repeated.
  std::mt19937 random(72);
  for (const int count : {5, 144, 150, 431, 1008}) {
    SCOPED_TRACE(count);
    std::uniform_int_distribution<int> satellites(0, 14);
    std::uniform_real_distribution<double> pdop(1.0, 12.0);
    std::bernoulli_distribution no_figure(0.1);
    std::vector<PlanStepFigures> steps;
    for (int i = 0; i < count; ++i) {
      const bool valid = !no_figure(random);
      // A braced list is evaluated left to right, so the draws keep their order; a step without a
      // figure draws no PDOP and holds 0.0.
      steps.push_back(PlanStepFigures{satellites(random), valid, valid ? pdop(random) : 0.0});
    }
    const std::vector<PlanColumnSpan> spans = plan_column_spans(count);
    const std::vector<PlanColumnFigures> columns = plan_column_figures(steps, spans);
    ASSERT_EQ(columns.size(), spans.size());
    for (size_t c = 0; c < spans.size(); ++c) {
      // Starts above the largest draw of 14, so the first step always replaces it.
      int fewest = 1000;
      bool valid = true;
      // Stays 0.0 when no step of the column has a figure, and that is the value then expected.
      double worst = 0.0;
      for (int i = spans[c].first_step; i <= spans[c].last_step; ++i) {
        const PlanStepFigures& s = steps[static_cast<size_t>(i)];
        fewest = std::min(fewest, s.satellites);
        valid = valid && s.dop_valid;
        // One step without a figure makes the column invalid, yet its PDOP is still the worst of
        // the others: steps of 3.2 and none give 3.2 with the flag false.
        if (s.dop_valid) worst = std::max(worst, s.pdop);
      }
      EXPECT_EQ(columns[c].satellites, fewest) << c;
      EXPECT_EQ(columns[c].pdop_valid, valid) << c;
      // Exact equality is right here, since the worst is one of the steps' own values and no
      // arithmetic touches it.
      EXPECT_EQ(columns[c].pdop, worst) << c;
    }
  }
}

// The rows of today's chart, rebuilt from the columns and hour labels as the
// chart draws them.
struct ChartRows {
  std::string axis, hours, pdop, poor;
};

// Builds the text from the columns and labels alone, so comparing it with the composed chart tests
// both. Character 5 + j of a row belongs to column j.
ChartRows rows_from_columns(const std::vector<PlanColumnFigures>& columns,
                            const PlanHourLabels& labels) {
  // Each heading is five characters wide; the padding of the hours row counts on that.
  ChartRows rows{"  0 +", "Hour ", "PDOP ", "Poor "};
  int free_from = 0;
  for (size_t j = 0; j < columns.size(); ++j) {
    const PlanColumnFigures& c = columns[j];
    // A column without a whole hour holds a negative value. Midnight is 0, so the test must be >=
    // 0.
    rows.axis += labels.whole_hour[j] >= 0 ? '+' : '-';
    // A label is wider than its column, so after one is written the next may start only from
    // free_from on; one that comes sooner is dropped.
    if (labels.label_hour[j] >= 0 && static_cast<int>(j) >= free_from) {
      char label[16];
      std::snprintf(label, sizeof label, "%02d", labels.label_hour[j]);
      // Pads with blanks up to the label's column only, so the row ends at its last label without
      // trailing blanks.
      rows.hours.resize(5 + j, ' ');
      rows.hours += label;
      free_from = static_cast<int>(j) + kHourLabelCells;
    }
    if (!c.pdop_valid) {
      rows.pdop += '-';
    } else {
      // Rounded up, so a figure never looks better than it is: 2.1 shows as 3, 9.0 as 9, and 9.1
      // becomes 10 and shows as +.
      const double whole = std::ceil(c.pdop);
      rows.pdop += whole > 9 ? '+' : static_cast<char>('0' + static_cast<int>(whole));
    }
    // Exactly 6.0 is not yet poor. Trailing blanks are stripped afterwards, so a chart without
    // poor columns leaves just "Poor", without the heading's own blank.
    rows.poor += (c.satellites < 4 || !c.pdop_valid || c.pdop > 6.0) ? '!' : ' ';
  }
  while (!rows.poor.empty() && rows.poor.back() == ' ') rows.poor.pop_back();
  return rows;
}

class PlanColumnsOfARealPlan : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so no test works on an empty
  // almanac.
  void SetUp() override {
    ASSERT_TRUE(sky_test::load_almanac(&session_, sky_test::kAlmanac, 2025));
    sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  }
  Session session_;
  // References, not copies: they are bound before SetUp fills the session and still show what it
  // loads. They must stay declared after session_.
  const AlmanacTable& almanac_table = session_.almanac;
  const SiteConfig& site = session_.site;
};

TEST_F(PlanColumnsOfARealPlan, RebuildTodaysChartOfUpTo24Hours) {
  struct ChartCase {
    int64_t start;
    int steps;
    int mask;
  };
  // Starts on the hour, at 12:05:17, where whole hours fall inside columns, and at 12:50 and
  // 12:30; the last case is five hours long, 15 columns.
  const ChartCase cases[] = {{kMonday, 144, 10},
                             {kMonday + 5 * 60 + 17, 144, 10},
                             {kMonday + 50 * 60, 144, 35},  // poor periods at 35 degrees
                             {kMonday + 30 * 60, 30, 10}};
  for (const ChartCase& c : cases) {
    SCOPED_TRACE(plan_date(c.start).text + std::string(", steps ") + std::to_string(c.steps));
    VisibilityPlan plan;
    ASSERT_TRUE(compute_visibility_plan(almanac_table, site, c.start, c.mask, c.steps, &plan));
    const std::vector<std::string> chart = compose_plan_chart(plan, false);
    const std::vector<PlanColumnSpan> spans = plan_column_spans(c.steps);
    const PlanHourLabels labels = plan_hour_labels(c.start, spans);
    // Two steps of 600 s make a 20-minute column, so labels two hours apart stand 6 columns apart.
    EXPECT_EQ(labels.every_hours, 2);
    const ChartRows rows = rows_from_columns(plan_column_figures(figures_of(plan), spans), labels);
    // The chart: title, 11 bar rows, then axis, hours, PDOP and poor rows.
    EXPECT_EQ(chart[12], rows.axis);
    EXPECT_EQ(chart[13], rows.hours);
    EXPECT_EQ(chart[14], rows.pdop);
    EXPECT_EQ(chart[15], rows.poor);
  }
}

// A plan longer than a day: 72 columns, each the worst of its steps, the
// hours labelled at the spacing that fits, every line within 79 cells.
TEST_F(PlanColumnsOfARealPlan, TheChartOfALongerPlanTakesSeventyTwoColumns) {
  struct LongCase {
    int hours;
    int every;  // the hour labels' spacing
  };
  // At 48 hours a column is 40 minutes and two hours are just 3 columns. At 72 it is an hour, and
  // two columns are too close. At 168 it is 2 h 20 min, so even six hours span only 2.6 columns.
  for (const LongCase c : {LongCase{25, 2}, LongCase{48, 2}, LongCase{72, 6}, LongCase{168, 12}}) {
    SCOPED_TRACE(std::to_string(c.hours) + " hours");
    VisibilityPlan plan;
    const int steps = 6 * c.hours;
    ASSERT_TRUE(compute_visibility_plan(almanac_table, site, kMonday + 7 * 60, 10, steps, &plan));
    const std::vector<std::string> chart = compose_plan_chart(plan, false);
    ASSERT_EQ(chart.size(), static_cast<size_t>(kPlanChartLines));
    const std::vector<PlanColumnSpan> spans = plan_column_spans(steps);
    ASSERT_EQ(spans.size(), 72u);
    const PlanHourLabels labels = plan_hour_labels(plan.steps[0].clock, spans);
    EXPECT_EQ(labels.every_hours, c.every);
    const std::vector<PlanColumnFigures> columns = plan_column_figures(figures_of(plan), spans);
    const ChartRows rows = rows_from_columns(columns, labels);
    EXPECT_EQ(chart[12], rows.axis);
    EXPECT_EQ(chart[13], rows.hours);
    EXPECT_EQ(chart[14], rows.pdop);
    EXPECT_EQ(chart[15], rows.poor);
    // The bars: a column's height in cells is its fewest satellites over the scale.
    int largest = 0;
    for (const PlanColumnFigures& column : columns) largest = std::max(largest, column.satellites);
    // Satellites per cell, rounded up so that the tallest bar fits 11 rows: 11 satellites give 1,
    // 12 give 2. The floor of 1 avoids dividing by zero when no column has a satellite.
    const int scale = std::max(1, (largest + 10) / 11);
    for (size_t j = 0; j < columns.size(); ++j) {
      int filled = 0;
      for (int row = 1; row <= 11; ++row) {
        const std::string& line = chart[static_cast<size_t>(row)];
        // A line may end before this column, so its length is tested first; a missing character
        // counts as blank.
        if (5 + j < line.size() && line[5 + j] != ' ') ++filled;
      }
      // Rounded up as well: 7 satellites at scale 2 fill 4 cells.
      EXPECT_EQ(filled, (columns[j].satellites + scale - 1) / scale) << j;
    }
    for (const std::string& line : chart) EXPECT_LE(line.size(), 79u) << line;
  }
}

// Whether labels every `every` hours stand in columns of their own at least
// three apart, from each whole hour's own column found by its time.
bool labels_fit_by_time(int64_t start, const std::vector<PlanColumnSpan>& spans, int every) {
  // The plan's end, exclusive, with 600 s a step.
  const int64_t end = start + 600 * (spans.back().last_step + 1);
  int previous = -1000;
  // Rounds the start up to a whole hour: 12:07 gives 13:00, while 12:00 stays.
  for (int64_t hour = (start + 3599) / 3600 * 3600; hour < end; hour += 3600) {
    // Counted by hour of the day, not from the start, so a spacing of 6 means 00, 06, 12 and 18.
    if ((hour / 3600) % 24 % every != 0) continue;
    // Walks to the first column that ends after the hour. An hour on a boundary goes to the later
    // column, and the walk stays in range because the hour lies before the plan's end.
    int column = 0;
    while (start + 600 * (spans[static_cast<size_t>(column)].last_step + 1) <= hour) ++column;
    if (column - previous < 3) return false;
    previous = column;
  }
  return true;
}

TEST(PlanColumns, HourLabelsAtASpacingThatFits) {
  struct LabelCase {
    int hours;
    int minute;  // of the start
    int every;
  };
  // The spacing changes between neighbouring cases: 48 hours put two hours exactly 3 columns
  // apart, 49 only 2.9 on average; 144 hours do the same for six hours, and 150 no longer.
  const LabelCase cases[] = {{1, 0, 2},    {24, 0, 2},   {24, 35, 2},  {48, 0, 2},
                             {49, 0, 6},   {72, 0, 6},   {96, 10, 6},  {144, 0, 6},
                             {150, 0, 12}, {168, 0, 12}, {168, 50, 12}};
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.hours) + " hours from minute " + std::to_string(c.minute));
    const int64_t start = kMonday + 60 * c.minute;
    const std::vector<PlanColumnSpan> spans = plan_column_spans(6 * c.hours);
    const PlanHourLabels labels = plan_hour_labels(start, spans);
    EXPECT_EQ(labels.every_hours, c.every);
    // The smallest spacing that fits.
    EXPECT_TRUE(labels_fit_by_time(start, spans, labels.every_hours));
    // The chosen spacing fitting is not enough; each smaller one must fail, or the labels would be
    // sparser than needed.
    for (const int smaller : kHourLabelSpacings) {
      if (smaller < labels.every_hours) {
        EXPECT_FALSE(labels_fit_by_time(start, spans, smaller)) << smaller;
      }
    }
    // Every labelled hour of the plan has its label.
    int labelled = 0;
    for (const int hour : labels.label_hour) {
      if (hour < 0) continue;
      EXPECT_EQ(hour % labels.every_hours, 0);
      ++labelled;
    }
    // Counted from the clock alone, so a label lost because two hours share a column would show as
    // a difference.
    int expected = 0;
    const int64_t end = start + 3600 * c.hours;
    for (int64_t hour = (start + 3599) / 3600 * 3600; hour < end; hour += 3600) {
      if ((hour / 3600) % 24 % labels.every_hours == 0) ++expected;
    }
    EXPECT_EQ(labelled, expected);
  }
  // A week from noon: labels at noon and midnight, the first in column 0.
  const PlanHourLabels week = plan_hour_labels(kMonday, plan_column_spans(1008));
  // A column of the week is 14 steps, 2 h 20 min. Column 0 holds 12:00, 13:00 and 14:00, and the
  // first of them is the one kept.
  EXPECT_EQ(week.label_hour[0], 12);
  EXPECT_EQ(week.whole_hour[0], 12);
  EXPECT_EQ(week.label_hour[1], -1);
  EXPECT_EQ(week.whole_hour[1], 15);  // 14:20 to 16:40
  EXPECT_EQ(week.label_hour[5], 0);   // 23:40 to 02:00
}

// The cells a loop over each column's steps gives.
VisibilityCell cell_by_steps(int16_t prn, const std::vector<std::vector<int16_t>>& above,
                             const PlanColumnSpan& span) {
  int count = 0;
  for (int i = span.first_step; i <= span.last_step; ++i) {
    const std::vector<int16_t>& step = above[static_cast<size_t>(i)];
    // Asks whether the PRN is present, not how often, so a repeat within a step adds nothing.
    if (std::find(step.begin(), step.end(), prn) != step.end()) ++count;
  }
  // Anything between none and all is half: 1 step of 14 as much as 13.
  if (count == 0) return VisibilityCell::empty;
  return count == span.last_step - span.first_step + 1 ? VisibilityCell::full
                                                       : VisibilityCell::half;
}

void expect_cells(const VisibilityChart& chart, const std::vector<int16_t>& prns,
                  const std::vector<std::vector<int16_t>>& above,
                  const std::vector<PlanColumnSpan>& spans) {
  // The sizes are checked fatally first, since the loops below index by them.
  ASSERT_EQ(chart.prns, prns);
  ASSERT_EQ(chart.columns, spans.size());
  ASSERT_EQ(chart.cells.size(), prns.size() * spans.size());
  for (size_t row = 0; row < prns.size(); ++row) {
    for (size_t column = 0; column < spans.size(); ++column) {
      ASSERT_EQ(chart.at(row, column), cell_by_steps(prns[row], above, spans[column]))
          << "PRN " << prns[row] << ", column " << column;
    }
  }
}

TEST_F(PlanColumnsOfARealPlan, VisibilityCellsAgreeWithThePlansSteps) {
  std::vector<int16_t> prns;
  for (int i = 0; i < almanac_table.count; ++i) prns.push_back(almanac_table.records[i].prn);
  // Indexed by the cell's enum value; the closing check makes sure each kind occurred often enough
  // for the comparison to mean something.
  int cells_of_each_kind[3] = {0, 0, 0};
  for (const int steps : {144, 1008}) {
    VisibilityPlan plan;
    ASSERT_TRUE(compute_visibility_plan(almanac_table, site, kMonday, 10, steps, &plan));
    std::vector<std::vector<int16_t>> above;
    // Only the first s.satellites entries of the step's array are taken.
    for (const PlanStep& s : plan.steps) above.emplace_back(s.prns, s.prns + s.satellites);
    const std::vector<PlanColumnSpan> spans = plan_column_spans(steps);
    const VisibilityChart chart = visibility_chart(prns, above, spans);
    expect_cells(chart, prns, above, spans);
    for (const VisibilityCell cell : chart.cells) ++cells_of_each_kind[static_cast<int>(cell)];
  }
  for (const int n : cells_of_each_kind) EXPECT_GT(n, 100);
}

TEST(PlanColumns, VisibilityCellsOnRandomSteps) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> prn(1, 36);  // some PRNs are no row
  std::uniform_int_distribution<int> how_many(0, 14);
  // The rows must come back in this order, and both rows of PRN 7 must be filled alike.
  const std::vector<int16_t> rows = {5, 1, 32, 7, 7, 19, 2};  // any order, one twice
  for (const int count : {1, 9, 144, 300, 1008}) {
    SCOPED_TRACE(count);
    std::vector<std::vector<int16_t>> above(static_cast<size_t>(count));
    for (std::vector<int16_t>& step : above) {
      for (int k = how_many(random); k > 0; --k) step.push_back(static_cast<int16_t>(prn(random)));
    }
    // A PRN given twice at one step counts once.
    above[0].push_back(5);
    // With a count of 1 the column has one step, so counting PRN 5 twice would give 2 of 1 and
    // miss the full cell.
    above[0].push_back(5);
    const std::vector<PlanColumnSpan> spans = plan_column_spans(count);
    expect_cells(visibility_chart(rows, above, spans), rows, above, spans);
  }
  // Without rows or without steps, no cells.
  EXPECT_TRUE(visibility_chart({}, {{1, 2}}, plan_column_spans(1)).cells.empty());
  // No steps give no columns, so two rows still make no cells.
  EXPECT_TRUE(visibility_chart({1, 2}, {}, plan_column_spans(0)).cells.empty());
}

}  // namespace
