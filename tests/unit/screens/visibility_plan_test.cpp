// The day's plan against the scripted platform: steps equal to the live
// screens at the same instant, the mask, 144 CSV rows in their format, dates
// over midnight, month and year ends and a leap day, the GPS week rollover,
// the chart, the prompt, and PLAN.CSV with its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/calendar.h"
#include "orbit/dop.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "screens/plan_chart.h"
#include "screens/plan_screen.h"
#include "screens/realtime_display.h"
#include "screens/sky_plot.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

using sky_test::split_frames;
using sky_test::split_lines;

constexpr double kDegree = std::numbers::pi / 180.0;

class PlanTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sky_test::load_almanac(&session_, sky_test::kAlmanac, 2025));
    sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  }
  void TearDown() override {
    close_all_files();
    WorkFolderTest::TearDown();
  }

  // The plan of the session's almanac and site.
  bool plan_of(int64_t start_clock, int mask, int steps, VisibilityPlan* plan) const {
    return compute_visibility_plan(session_.almanac, session_.site, start_clock, mask, steps, plan);
  }

  Session session_;
};

const int64_t kMonday = clock_seconds({2025, 8, 11, 12, 0, 0});

// Key 3's answers: Enter at the start and hours prompts (now, 24 hours),
// `masks` in turn at the mask prompt, Enter at the window prompt.
void push_plan_answers(const std::vector<std::string>& masks) {
  scripted_push_answer("");
  scripted_push_answer("");
  for (const std::string& mask : masks) scripted_push_answer(mask);
  scripted_push_answer("");
}

// The PRNs above `mask` at `clock` over the session's site straight from the
// orbit functions.
std::vector<int16_t> prns_above(const Session& session, int64_t clock, double mask) {
  const SiteConfig& site = session.site;
  const GpsTime gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
  std::vector<int16_t> prns;
  for (int i = 0; i < session.almanac.count; ++i) {
    const AlmanacRecord& record = session.almanac.records[i];
    const EcefPosition p =
        satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week)).ecef;
    const AzimuthElevation look = azimuth_elevation(p, site.ecef);
    EXPECT_EQ(look.status, 1);
    if (look.elevation * 180.0 / std::numbers::pi > mask) prns.push_back(record.prn);
  }
  std::sort(prns.begin(), prns.end());
  return prns;
}

std::vector<int16_t> step_prns(const PlanStep& step) {
  return std::vector<int16_t>(step.prns, step.prns + step.satellites);
}

TEST_F(PlanTest, StepsMatchTheLiveScreensAtTheSameInstant) {
  for (int mask : {0, 10, 35}) {
    SCOPED_TRACE("mask " + std::to_string(mask));
    VisibilityPlan plan;
    ASSERT_TRUE(plan_of(kMonday, mask, kPlanDaySteps, &plan));
    ASSERT_EQ(plan.steps.size(), 144u);
    for (int i : {0, 1, 71, 143}) {
      SCOPED_TRACE("step " + std::to_string(i));
      const PlanStep& step = plan.steps[static_cast<size_t>(i)];
      EXPECT_EQ(step.clock, kMonday + 600 * i);
      const sky_test::Key1Screen key1 = sky_test::key1_at(session_, step.clock);
      std::vector<int16_t> above;
      std::vector<EnuVector> lines;
      for (const sky_test::TableRow& row : key1.rows) {
        if (row.elevation <= mask) continue;
        above.push_back(static_cast<int16_t>(row.prn));
        const double az = row.azimuth * kDegree;
        const double el = row.elevation * kDegree;
        lines.push_back(
            EnuVector{std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)});
      }
      std::sort(above.begin(), above.end());
      EXPECT_EQ(step_prns(step), above);
      if (mask == 0) {
        EXPECT_EQ(step.satellites, key1.count);
      }
      const DopFigures want = dilution_of_precision(lines.data(), static_cast<int>(lines.size()));
      ASSERT_EQ(step.dop.valid, want.valid);
      if (want.valid) {
        // Key 1 prints angles to 0.01 degree; that moves DOP by under 0.1 %.
        EXPECT_NEAR(step.dop.pdop, want.pdop, 1e-3 * want.pdop);
        EXPECT_NEAR(step.dop.hdop, want.hdop, 1e-3 * want.hdop);
        EXPECT_NEAR(step.dop.vdop, want.vdop, 1e-3 * want.vdop);
        EXPECT_NEAR(step.dop.gdop, want.gdop, 1e-3 * want.gdop);
      }
    }
  }
  // The first step against the sky plot drawn at the same instant.
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(kMonday, 10, 1, &plan));
  scripted_take_output();
  ASSERT_TRUE(draw_sky_plot_refresh(session_, kMonday, 10, 80, 24, false));
  const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
  EXPECT_EQ(sky_test::value_after(lines, "Above mask:"), std::to_string(plan.steps[0].satellites));
  char pdop[16];
  std::snprintf(pdop, sizeof pdop, "%.2f", plan.steps[0].dop.pdop);
  EXPECT_EQ(sky_test::value_after(lines, "PDOP"), pdop);
}

TEST_F(PlanTest, EveryStepHoldsExactlyTheSatellitesAboveTheMask) {
  for (int mask : {10, 40}) {
    VisibilityPlan plan;
    ASSERT_TRUE(plan_of(kMonday, mask, kPlanDaySteps, &plan));
    for (const PlanStep& step : plan.steps) {
      ASSERT_EQ(step_prns(step), prns_above(session_, step.clock, mask))
          << plan_date(step.clock).text;
    }
  }
  // PRNs ascend whatever the almanac's order.
  std::reverse(session_.almanac.records, session_.almanac.records + session_.almanac.count);
  VisibilityPlan reversed;
  ASSERT_TRUE(plan_of(kMonday, 10, kPlanDaySteps, &reversed));
  for (const PlanStep& step : reversed.steps) {
    ASSERT_EQ(step_prns(step), prns_above(session_, step.clock, 10)) << plan_date(step.clock).text;
  }

  // A higher mask never shows more satellites at a step.
  std::vector<VisibilityPlan> plans(4);
  const int masks[] = {0, 5, 20, 60};
  for (size_t k = 0; k < plans.size(); ++k) {
    ASSERT_TRUE(plan_of(kMonday, masks[k], kPlanDaySteps, &plans[k]));
  }
  for (size_t i = 0; i < kPlanDaySteps; ++i) {
    for (size_t k = 1; k < plans.size(); ++k) {
      EXPECT_LE(plans[k].steps[i].satellites, plans[k - 1].steps[i].satellites) << i;
    }
  }
}

TEST_F(PlanTest, CsvHasItsHeaderAndOneRowPerStep) {
  for (int mask : {10, 60}) {
    VisibilityPlan plan;
    ASSERT_TRUE(plan_of(kMonday, mask, kPlanDaySteps, &plan));
    const std::vector<std::string> lines = plan_csv_lines(plan);
    ASSERT_EQ(lines.size(), 145u);
    EXPECT_EQ(lines[0], "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs\n");
    const std::regex row(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d+(,(\d+\.\d\d|--)){4},(\d+( \d+)*)?\n)");
    int without_figure = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      const PlanStep& step = plan.steps[i - 1];
      SCOPED_TRACE(lines[i]);
      ASSERT_TRUE(std::regex_match(lines[i], row));
      std::string expected =
          std::string(plan_date(step.clock).text) + "," + std::to_string(step.satellites) + ",";
      if (step.dop.valid) {
        char figures[64];
        std::snprintf(figures, sizeof figures, "%.2f,%.2f,%.2f,%.2f,", step.dop.pdop, step.dop.hdop,
                      step.dop.vdop, step.dop.gdop);
        expected += figures;
      } else {
        expected += "--,--,--,--,";
        ++without_figure;
      }
      for (int k = 0; k < step.satellites; ++k) {
        expected += (k > 0 ? " " : "") + std::to_string(step.prns[k]);
      }
      EXPECT_EQ(lines[i], expected + "\n");
      EXPECT_TRUE(std::is_sorted(step.prns, step.prns + step.satellites));
    }
    if (mask == 60) {  // the "--" rows were exercised
      EXPECT_GT(without_figure, 0);
    }
  }
}

TEST_F(PlanTest, DatesCrossMidnightMonthAndYearEndsAndLeapDays) {
  struct Case {
    ClockReading start;
    int step;
    const char* date;
  };
  const Case cases[] = {
      {{2025, 8, 11, 23, 55, 0}, 0, "2025-08-11 23:55:00"},
      {{2025, 8, 11, 23, 55, 0}, 1, "2025-08-12 00:05:00"},
      {{2025, 8, 11, 23, 55, 0}, 143, "2025-08-12 23:45:00"},
      {{2025, 12, 31, 23, 59, 59}, 1, "2026-01-01 00:09:59"},
      {{2028, 2, 28, 23, 30, 0}, 3, "2028-02-29 00:00:00"},
      {{2028, 2, 28, 23, 30, 0}, 143, "2028-02-29 23:20:00"},
      {{2027, 2, 28, 23, 30, 0}, 3, "2027-03-01 00:00:00"},
      {{1999, 12, 31, 12, 0, 0}, 72, "2000-01-01 00:00:00"},
      {{2036, 12, 31, 23, 50, 0}, 2, "2037-01-01 00:10:00"},
  };
  for (const Case& c : cases) {
    VisibilityPlan plan;
    ASSERT_TRUE(plan_of(clock_seconds(c.start), 10, kPlanDaySteps, &plan));
    const std::string row = plan_csv_row(plan.steps[static_cast<size_t>(c.step)]);
    EXPECT_EQ(row.substr(0, 19), c.date);
  }
  // Every day of the years the program runs in, against the clock's own count.
  for (int year = 1999; year <= 2037; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days = month == 2
                           ? (year % 4 == 0 ? 29 : 28)
                           : (month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
      for (int day = 1; day <= days; ++day) {
        char want[32];
        std::snprintf(want, sizeof want, "%04d-%02d-%02d 13:04:59", year, month, day);
        ASSERT_STREQ(plan_date(calendar_seconds(year, month, day, 13, 4, 59)).text, want);
      }
    }
  }
  // The day after 28 February in the century years: Gregorian leap years.
  const struct {
    int year;
    const char* next_day;
  } centuries[] = {{1900, "1900-03-01 12:00:00"},
                   {2000, "2000-02-29 12:00:00"},
                   {2100, "2100-03-01 12:00:00"},
                   {2400, "2400-02-29 12:00:00"}};
  for (const auto& c : centuries) {
    EXPECT_STREQ(plan_date(calendar_seconds(c.year, 2, 28, 12, 0, 0) + 86400).text, c.next_day)
        << c.year;
  }
  EXPECT_STREQ(plan_date(calendar_seconds(2025, 8, 11, 0, 0, 0)).text, "2025-08-11 00:00:00");
  EXPECT_STREQ(plan_date(calendar_seconds(2025, 8, 11, 23, 59, 59)).text, "2025-08-11 23:59:59");
}

TEST_F(PlanTest, GpsWeekRollsOverInsideThePlan) {
  // Saturday 17:00 at UTC-6 is 23:00:18 GPS; week 2379 ends at 17:59:42 local.
  const int64_t start = clock_seconds({2025, 8, 16, 17, 0, 0});
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(start, 0, kPlanDaySteps, &plan));
  for (int i = 0; i < kPlanDaySteps; ++i) {
    const PlanStep& step = plan.steps[static_cast<size_t>(i)];
    SCOPED_TRACE(plan_date(step.clock).text);
    EXPECT_EQ(step.gps.week, i < 6 ? 2379 : 2380);
    EXPECT_GE(step.gps.seconds_of_week, 0.0);
    EXPECT_LT(step.gps.seconds_of_week, 604800.0);
    if (i == 5) {
      EXPECT_EQ(step.gps.seconds_of_week, 604800.0 - 3600.0 + 18.0 + 3000.0);
    }
    if (i == 6) {
      EXPECT_EQ(step.gps.seconds_of_week, 18.0);
    }
  }
  // Either side of the rollover, the steps are what key 1 shows then.
  for (int i : {5, 6, 7}) {
    const PlanStep& step = plan.steps[static_cast<size_t>(i)];
    const sky_test::Key1Screen key1 = sky_test::key1_at(session_, step.clock);
    EXPECT_EQ(step.satellites, key1.count) << i;
    EXPECT_EQ(key1.gps_line.substr(0, 13), i < 6 ? "GPS Week 2379" : "GPS Week 2380");
  }
  // The same instant written as the old week's seconds gives the same sky.
  const PlanStep& after = plan.steps[7];
  const SkyView view = compute_sky_view(session_.almanac, session_.site.ecef,
                                        GpsTime{2379, after.gps.seconds_of_week + 604800.0}, 0);
  ASSERT_TRUE(view.computed);
  ASSERT_EQ(view.above_mask, after.satellites);
  ASSERT_TRUE(after.dop.valid);
  // Only the rounding of a second count 604800 s larger differs.
  EXPECT_NEAR(view.dop.pdop, after.dop.pdop, 1e-9);
}

TEST_F(PlanTest, SiteOnThePolarAxisFailsLikeKey1) {
  session_.site.ecef = EcefPosition{0.0, 0.0, 6356752.3};
  VisibilityPlan plan;
  EXPECT_FALSE(plan_of(kMonday, 10, kPlanDaySteps, &plan));
  EXPECT_EQ(plan.failed_prn, session_.almanac.records[0].prn);
  EXPECT_TRUE(plan.steps.empty());

  push_plan_answers({""});
  scripted_push_key('z', 1);
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::string output = scripted_take_output();
  EXPECT_NE(output.find("\n\nSat AzEl failed for PRN  1\n\nPress any key to continue..."),
            std::string::npos)
      << output;
  EXPECT_FALSE(std::filesystem::exists("PLAN.CSV"));
}

// ---------------------------------------------------------------------------
// The summary and the chart.

PlanStep made_step(int64_t clock, int satellites, double pdop) {
  PlanStep step{};
  step.clock = clock;
  step.satellites = satellites;
  for (int k = 0; k < satellites; ++k) step.prns[k] = static_cast<int16_t>(k + 1);
  step.dop = pdop > 0.0 ? DopFigures{true, pdop * 1.2, pdop, pdop * 0.6, pdop * 0.8}
                        : DopFigures{false, 0, 0, 0, 0};
  return step;
}

// Steps from counts and PDOPs (0 for no figure), ten minutes apart.
VisibilityPlan made_plan(int64_t start, const std::vector<std::pair<int, double>>& values) {
  VisibilityPlan plan{10, {}, 0};
  for (size_t i = 0; i < values.size(); ++i) {
    plan.steps.push_back(
        made_step(start + 600 * static_cast<int64_t>(i), values[i].first, values[i].second));
  }
  return plan;
}

TEST(PlanSummary, FewestHighestAndPoorPeriods) {
  const int64_t start = clock_seconds({2025, 8, 11, 23, 40, 0});
  // Exactly PDOP 6 and exactly 4 satellites are not poor.
  const VisibilityPlan plan = made_plan(
      start, {{8, 1.5}, {4, 6.0}, {5, 6.01}, {3, 0.0}, {9, 2.0}, {3, 0.0}, {7, 6.5}, {10, 1.2}});
  const PlanSummary s = summarize_plan(plan);
  EXPECT_EQ(s.fewest_satellites, 3);
  EXPECT_EQ(s.fewest_step, 3);
  // The highest figure of the steps that have one; the others counted apart.
  EXPECT_DOUBLE_EQ(s.highest_pdop, 6.5);
  EXPECT_EQ(s.highest_pdop_step, 6);
  EXPECT_EQ(s.steps_without_pdop, 2);
  ASSERT_EQ(s.poor_periods.size(), 2u);
  EXPECT_EQ(s.poor_periods[0].first_step, 2);
  EXPECT_EQ(s.poor_periods[0].last_step, 3);
  EXPECT_EQ(s.poor_periods[1].first_step, 5);
  EXPECT_EQ(s.poor_periods[1].last_step, 6);

  const std::vector<std::string> chart = compose_plan_chart(plan, false);
  ASSERT_EQ(chart.size(), static_cast<size_t>(kPlanChartLines));
  const std::vector<std::string> lines = plan_summary_lines(plan, 0, kPlanLineWidth, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Fewest SV's above the mask: 3 at 2025-08-12 00:10:00");
  EXPECT_EQ(lines[1], "Highest PDOP: 6.50 at 2025-08-12 00:40:00; 2 steps without a figure");
  // A period runs from its first step to the end of its last (the next step).
  EXPECT_EQ(lines[2], "PDOP above 6 or fewer than 4 SV's: 00:00-00:20, 00:30-00:50");
  // Columns of two steps: the worse PDOP as the next whole number, '-' for none.
  EXPECT_EQ(chart[14], "PDOP 6--7");
  EXPECT_EQ(chart[15], "Poor  !!!");

  const VisibilityPlan good = made_plan(start, {{8, 1.5}, {6, 3.25}, {7, 2.0}});
  const PlanSummary g = summarize_plan(good);
  EXPECT_DOUBLE_EQ(g.highest_pdop, 3.25);
  EXPECT_EQ(g.highest_pdop_step, 1);
  EXPECT_EQ(g.steps_without_pdop, 0);
  EXPECT_TRUE(g.poor_periods.empty());
  const std::vector<std::string> good_lines = plan_summary_lines(good, 0, kPlanLineWidth, 3);
  ASSERT_EQ(good_lines.size(), 3u);
  EXPECT_EQ(good_lines[1], "Highest PDOP: 3.25 at 2025-08-11 23:50:00");
  EXPECT_EQ(good_lines[2], "PDOP above 6 or fewer than 4 SV's: none");
}

// The highest-PDOP line and the periods' ends at the edges: one step without
// a figure, none with one, a period of one step, one that runs to the plan's
// end, and steps that are not on whole ten minutes.
TEST(PlanSummary, HighestPdopAndPeriodEndsAtTheEdges) {
  const int64_t start = clock_seconds({2025, 8, 11, 23, 43, 27});
  const struct {
    const char* name;
    std::vector<std::pair<int, double>> values;
    const char* highest;
    const char* periods;
  } cases[] = {
      {"one step without a figure",
       {{8, 1.5}, {3, 0.0}, {8, 2.25}, {9, 1.0}},
       "Highest PDOP: 2.25 at 2025-08-12 00:03:27; 1 step without a figure",
       "PDOP above 6 or fewer than 4 SV's: 23:53-00:03"},
      {"no step with a figure",
       {{2, 0.0}, {3, 0.0}, {1, 0.0}},
       "Highest PDOP: --; 3 steps without a figure",
       "PDOP above 6 or fewer than 4 SV's: 23:43-00:13"},
      {"a period to the plan's end",
       {{8, 7.5}, {8, 1.5}, {8, 1.5}, {3, 2.0}, {8, 6.5}},
       "Highest PDOP: 7.50 at 2025-08-11 23:43:27",
       "PDOP above 6 or fewer than 4 SV's: 23:43-23:53, 00:13-00:33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines =
        plan_summary_lines(made_plan(start, c.values), 0, kPlanLineWidth, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], c.highest);
    EXPECT_EQ(lines[2], c.periods);
  }
  const VisibilityPlan plan = made_plan(start, {{3, 2.0}, {8, 2.0}});
  EXPECT_EQ(plan_period_end(plan, PlanPeriod{0, 0}), start + 600);
  EXPECT_EQ(plan_period_end(plan, PlanPeriod{0, 1}), start + 1200);
}

TEST(PlanChart, BarsHoursAndMarksForADay) {
  // Counts rising and falling through the day; PDOP from the count.
  const int64_t start = clock_seconds({2025, 8, 11, 12, 7, 0});
  std::vector<std::pair<int, double>> values;
  for (int i = 0; i < kPlanDaySteps; ++i) {
    // The column's later step has the fewer, 3 to 15.
    const int count = 3 + (i / 2 * 5) % 13 + (i + 1) % 2;
    values.emplace_back(count, count < 4 ? 0.0 : 12.0 / count);
  }
  const VisibilityPlan plan = made_plan(start, values);
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const std::vector<std::string> chart = compose_plan_chart(plan, utf8);
    ASSERT_EQ(chart.size(), static_cast<size_t>(kPlanChartLines));
    for (const std::string& line : chart) {
      EXPECT_LE(sky_test::decode_utf8(line).size(), 79u) << line;
      if (!utf8) {
        EXPECT_TRUE(sky_test::all_ascii(line)) << line;
      }
    }
    EXPECT_EQ(chart[0],
              "Visibility and DOP plan, SV's above 10 deg, from Mon Aug 11 12:07:00 2025");
    // The tallest bar fits the 11 rows; the scale is labelled on the odd rows.
    int largest = 0;
    for (int j = 0; j < kPlanChartColumns; ++j) {
      largest = std::max(largest, std::min(values[2 * j].first, values[2 * j + 1].first));
    }
    const int scale = (largest + 10) / 11;
    ASSERT_EQ(scale, 2);  // so that the partial cells are exercised
    char label[16];
    std::snprintf(label, sizeof label, "%3d ", 11 * scale);
    EXPECT_EQ(chart[1].substr(0, 4), label);
    std::snprintf(label, sizeof label, "%3d ", scale);
    EXPECT_EQ(chart[11].substr(0, 4), label);
    std::vector<std::u32string> cells;
    for (const std::string& line : chart) cells.push_back(sky_test::decode_utf8(line));
    for (int j = 0; j < kPlanChartColumns; ++j) {
      SCOPED_TRACE("column " + std::to_string(j));
      const int fewest = std::min(values[2 * j].first, values[2 * j + 1].first);
      int filled = 0;
      for (int row = 1; row <= 11; ++row) {
        const std::u32string& line = cells[static_cast<size_t>(row)];
        const size_t at = static_cast<size_t>(5 + j);
        if (at < line.size() && line[at] != U' ') ++filled;
      }
      EXPECT_EQ(filled, (fewest + scale - 1) / scale);
      const double worst = std::max(values[2 * j].second, values[2 * j + 1].second);
      const bool none = values[2 * j].second == 0.0 || values[2 * j + 1].second == 0.0;
      const char mark = none ? '-' : static_cast<char>('0' + static_cast<int>(std::ceil(worst)));
      EXPECT_EQ(chart[14][static_cast<size_t>(5 + j)], mark);
    }
    // 12:07 start: the column 12:47 to 13:07 holds 13:00; even hours labelled.
    const std::string hours = chart[13];
    EXPECT_EQ(hours.substr(0, 5), "Hour ");
    EXPECT_EQ(hours.find("14"), static_cast<size_t>(5 + 5));   // 13:47 to 14:07
    EXPECT_EQ(hours.find("00"), static_cast<size_t>(5 + 35));  // 23:47 to 00:07
    EXPECT_EQ(cells[12][5 + 2], utf8 ? U'\u2534' : U'+');      // 13:00 tick
    EXPECT_EQ(cells[12][5 + 1], utf8 ? U'\u2500' : U'-');
  }
}

TEST(PlanChart, ManyPoorPeriodsStayWithinThreeLines) {
  std::vector<std::pair<int, double>> values;
  for (int i = 0; i < kPlanDaySteps; ++i) values.emplace_back(i % 2 == 0 ? 3 : 8, 2.0);
  const VisibilityPlan plan = made_plan(clock_seconds({2025, 8, 11, 0, 0, 0}), values);
  const std::vector<std::string> chart = plan_summary_lines(plan, 0, kPlanLineWidth, 3);
  ASSERT_EQ(chart.size(), 5u);
  EXPECT_EQ(chart[2].substr(0, 48), "PDOP above 6 or fewer than 4 SV's: 00:00-00:10, ");
  const std::string& last = chart[4];
  EXPECT_NE(last.find(" more"), std::string::npos) << last;
  // The periods shown (each "HH:MM-HH:MM") and the number left out make 72.
  int shown = 0;
  for (int row = 2; row <= 4; ++row) {
    const std::string& line = chart[static_cast<size_t>(row)];
    for (size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1)) {
      if (at >= 1 && std::isdigit(static_cast<unsigned char>(line[at - 1]))) ++shown;
    }
  }
  const size_t and_at = last.rfind(" and ");
  ASSERT_NE(and_at, std::string::npos);
  EXPECT_EQ(shown + std::atoi(last.c_str() + and_at + 5), 72);
  for (const std::string& line : chart) EXPECT_LE(line.size(), 79u) << line;
}

// ---------------------------------------------------------------------------
// The prompt, the file, the screen.

TEST(PlanMask, AnswersAtThePrompt) {
  struct Case {
    const char* answer;
    int mask;
  };
  const Case cases[] = {{"", 10},     {"   ", 10}, {"0", 0},    {"60", 60},    {" 15 ", 15},
                        {"007", 7},   {"61", -1},  {"-1", -1},  {"-0", -1},    {"+5", -1},
                        {"10.5", -1}, {"1e1", -1}, {"abc", -1}, {"12abc", -1}, {"99999999999", -1}};
  for (const Case& c : cases) EXPECT_EQ(parse_mask_answer(c.answer), c.mask) << c.answer;
}

const std::string kIntro =
    "\f\n   Visibility and DOP plan\n\n"
    "\nData will be appended to the file PLAN.CSV"
    "\n\nThis file uses \"commas\" as field separators, and so it can be"
    "\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n";
const std::string kPrompt = "Elevation mask in degrees [10] > ";
const std::string kStart = "Start (YYYY-MM-DD HH:MM, Enter = now) > ";
const std::string kHours = "Hours [24] > ";
const std::string kWindow = "Window hours [2] > ";

TEST_F(PlanTest, Key3AsksUntilTheMaskIsValidThenAppendsAndWaits) {
  push_plan_answers({"abc", "61", "10.5", ""});
  scripted_push_key('x');  // typed before the chart: dropped
  scripted_push_key('k', 1);
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::string output = scripted_take_output();
  const std::string retry = "\a\nNot a whole number from 0 to 60, please try again\n";
  const std::string asked = kIntro + kStart + kHours + kPrompt + retry + kPrompt + retry + kPrompt +
                            retry + kPrompt + kWindow;
  ASSERT_EQ(output.substr(0, asked.size()), asked);
  // The prompts, the chart's page, 'k', the summary's page; then the input
  // has ended, which leaves.
  const std::vector<std::string> frames = split_frames(output);
  ASSERT_EQ(frames.size(), 3u);
  const std::vector<std::string> screen = split_lines(frames[1]);
  ASSERT_EQ(screen.size(), 20u);
  EXPECT_EQ(screen[0].substr(0, 43), "Visibility and DOP plan, SV's above 10 deg,");
  EXPECT_EQ(screen[16], "");
  EXPECT_EQ(screen[17], "Data appended to the file PLAN.CSV");
  EXPECT_EQ(screen[18], "");
  EXPECT_EQ(screen[19].rfind("Page 1 of ", 0), 0u) << screen[19];
  EXPECT_NE(screen[19].find(": any key for the next page, ESC for the menu"), std::string::npos);
  EXPECT_EQ(split_lines(frames[2])[0].rfind("Plan summary: 24 hours from 2025-08-11 12:00:00", 0),
            0u)
      << frames[2];
  EXPECT_EQ(scripted_sleep_count(), 1);  // waited for 'k'

  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(kMonday, 10, kPlanDaySteps, &plan));
  std::string expected = plan_title_line(plan, session_.almanac, session_.site);
  for (const std::string& line : plan_csv_lines(plan)) expected += line;
  EXPECT_EQ(read_text("PLAN.CSV"), expected);
  EXPECT_EQ(expected.substr(0, expected.find('\n')),
            "Visibility and DOP plan for test site LON -105.270000 LAT 40.010000, mask 10 deg, "
            "almanac week 2379 toa 147456");

  // A second run appends its title, header and rows.
  scripted_reset();
  push_plan_answers({"15"});
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  ASSERT_TRUE(plan_of(kMonday, 15, kPlanDaySteps, &plan));
  expected += plan_title_line(plan, session_.almanac, session_.site);
  for (const std::string& line : plan_csv_lines(plan)) expected += line;
  EXPECT_EQ(read_text("PLAN.CSV"), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 292);
}

// ESC at the prompt, or the end of input there, also after a refused
// answer or with an answer typed: back to the menu at once, nothing planned,
// no PLAN.CSV, no key read.
TEST_F(PlanTest, EscOrTheEndOfInputAtThePromptReturnsWithoutAPlan) {
  using Answers = std::vector<std::pair<std::string, AnswerEnd>>;
  const Answers to_mask = {{"", AnswerEnd::enter}, {"", AnswerEnd::enter}};
  auto after = [](Answers first, const Answers& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  const struct {
    const char* name;
    Answers answers;    // none: input has ended
    std::string asked;  // the prompts shown
  } cases[] = {
      {"ESC at the mask", after(to_mask, {{"", AnswerEnd::escape}}), kStart + kHours + kPrompt},
      {"ESC after a refused answer",
       after(to_mask, {{"abc", AnswerEnd::enter}, {"", AnswerEnd::escape}}),
       kStart + kHours + kPrompt + "\a\nNot a whole number from 0 to 60, please try again\n" +
           kPrompt},
      {"end of input at the mask", to_mask, kStart + kHours + kPrompt},
      {"end of input with a mask typed", after(to_mask, {{"15", AnswerEnd::end_of_input}}),
       kStart + kHours + kPrompt},
      {"ESC at the start", {{"2025-08-12 08:00", AnswerEnd::escape}}, kStart},
      {"end of input at the start", {}, kStart},
      {"ESC at the hours", {{"", AnswerEnd::enter}, {"6", AnswerEnd::escape}}, kStart + kHours},
      {"ESC at the window", after(to_mask, {{"", AnswerEnd::enter}, {"", AnswerEnd::escape}}),
       kStart + kHours + kPrompt + kWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_reset();
    for (const auto& [line, end] : c.answers) scripted_push_answer(line, end);
    scripted_push_key('7', 1);  // typed later: left for the menu
    EXPECT_FALSE(failed(run_visibility_plan(session_)));
    const std::string output = scripted_take_output();
    EXPECT_EQ(output, kIntro + c.asked) << output;
    EXPECT_EQ(output.find("Visibility and DOP plan, SV's"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists("PLAN.CSV"));
    EXPECT_EQ(read_key(), '7');
  }
}

// The title line: the site's name as the screen shows it, without the blanks
// and line end after it; LON and LAT as key 1's title prints them; the mask;
// the full week and toa of the table's last record.
TEST_F(PlanTest, TheTitleLineNamesTheSiteTheMaskAndTheAlmanac) {
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(kMonday, 35, 1, &plan));
  AlmanacTable table = session_.almanac;
  ASSERT_GE(table.count, 2);
  table.records[table.count - 1].week = 2380;
  table.records[table.count - 1].toa = 61439.6;
  table.records[0].week = 1999;  // not the last record: not used
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Wettzell ", "Wettzell"},
      {"Boulder, CO\n", "Boulder, CO"},
      {"\x1b]0;owned\a site\t \r\n", "?]0;owned? site"},
      {"caf\xc3\xa9 \xff", "caf\xc3\xa9 ?"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    SiteConfig site = session_.site;
    std::snprintf(site.name, sizeof site.name, "%s", c.name);
    site.position.longitude = -0.5;
    site.position.latitude = -33.8688195;
    EXPECT_EQ(plan_title_line(plan, table, site),
              std::string("Visibility and DOP plan for ") + c.shown +
                  " LON -0.500000 LAT -33.868820, mask 35 deg, almanac week 2380 toa 61440\n");
  }
}

// The almanac's age at the plan's first step: key 1's age line, with its
// update note, exactly when key 1 shows that note at the same instant.
TEST_F(PlanTest, AStaleAlmanacIsNotedAsKey1NotesIt) {
  // The almanac's reference time, as the PC clock of this site shows it.
  const AlmanacRecord& last = session_.almanac.records[session_.almanac.count - 1];
  const int64_t reference = calendar_seconds(1980, 1, 6, 0, 0, 0) + last.week * 604800LL +
                            static_cast<int64_t>(last.toa) - session_.site.gps_utc_seconds +
                            session_.site.local_to_utc_seconds;
  const struct {
    int64_t from_reference;  // seconds
    bool noted;
  } cases[] = {
      {0, false},
      {7 * 86400 - 60, false},
      {7 * 86400 + 60, true},
      {-(7 * 86400 + 60), true},
      {-(7 * 86400 - 60), false},
      {400 * 86400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from_reference));
    VisibilityPlan plan;
    ASSERT_TRUE(plan_of(reference + c.from_reference, 10, 2, &plan));
    const std::optional<std::string> note = plan_almanac_note(plan, session_.almanac);
    scripted_take_output();
    ASSERT_TRUE(draw_realtime_refresh(session_, plan.steps[0].clock));
    const std::string age_line = split_lines(split_frames(scripted_take_output()).at(0)).at(4);
    EXPECT_EQ(age_line.find("--> Almanac needs UPDATING <--") != std::string::npos, c.noted)
        << age_line;
    ASSERT_EQ(note.has_value(), c.noted);
    if (c.noted) {
      EXPECT_EQ(*note, age_line);
    }
  }
  EXPECT_FALSE(plan_almanac_note(VisibilityPlan{10, {}, 0}, session_.almanac).has_value());
}

// The machine's offset changes inside the plan: found to the second, between
// steps that are not on whole hours, in the plan's times (SITE.TXT's offset).
TEST_F(PlanTest, AChangeOfTheMachinesOffsetIsFoundToTheSecond) {
  // The session's site: UTC-6. Steps from 12:03:27 local, 18:03:27 UTC.
  const int64_t start = clock_seconds({2025, 8, 11, 12, 3, 27});
  const int64_t utc_change = calendar_seconds(2025, 8, 12, 1, 0, 0);  // 19:00 local
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(start, 10, kPlanDaySteps, &plan));

  // Unknown offsets, or no change: nothing.
  EXPECT_FALSE(plan_clock_change(plan, session_.site).has_value());
  scripted_set_utc_offset(-6 * 3600);
  EXPECT_FALSE(plan_clock_change(plan, session_.site).has_value());
  EXPECT_TRUE(plan_notes(plan, session_.almanac, session_.site).empty());

  scripted_set_utc_offset_change(utc_change, -5 * 3600);
  std::optional<PlanClockChange> change = plan_clock_change(plan, session_.site);
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->clock, calendar_seconds(2025, 8, 11, 19, 0, 0));
  EXPECT_EQ(change->offset, -5 * 3600);
  const std::string line = plan_clock_change_line(*change, session_.site);
  EXPECT_EQ(line, "Note: PC clock UTC-5.00 from 2025-08-11 19:00:00; plan keeps SITE.TXT's -6.00");
  EXPECT_EQ(plan_notes(plan, session_.almanac, session_.site), std::vector<std::string>{line});

  // A change before the first step or after the last is not inside the plan;
  // one a second after a step is found there.
  for (const int64_t at : {start - 1, plan.steps.back().clock + 1}) {
    scripted_set_utc_offset_change(at + 6 * 3600, -5 * 3600);
    EXPECT_FALSE(plan_clock_change(plan, session_.site).has_value()) << plan_date(at).text;
  }
  scripted_set_utc_offset_change(plan.steps[5].clock + 1 + 6 * 3600, -7 * 3600);
  change = plan_clock_change(plan, session_.site);
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->clock, plan.steps[5].clock + 1);
  EXPECT_EQ(change->offset, -7 * 3600);
}

// Key 3's screen with both notes: the stale almanac and the change of the
// machine's offset stand below the summary; the periods keep one line.
TEST_F(PlanTest, Key3ShowsThePlansNotesBelowItsSummary) {
  const int64_t start = kMonday + 8 * 86400;
  scripted_set_clock({2025, 8, 19, 12, 0, 0});
  scripted_set_utc_offset(-6 * 3600);
  scripted_set_utc_offset_change(calendar_seconds(2025, 8, 20, 2, 0, 0), -5 * 3600);
  push_plan_answers({""});
  scripted_push_key('k', 1);  // to the summary's page
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_EQ(frames.size(), 3u);
  const std::vector<std::string> screen = split_lines(frames[2]);
  ASSERT_LE(screen.size(), 24u);
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(start, 10, kPlanDaySteps, &plan));
  const std::vector<std::string> notes = plan_notes(plan, session_.almanac, session_.site);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].substr(0, 14), "Almanac Epoch ");
  EXPECT_NE(notes[0].find(" days old    --> Almanac needs UPDATING <--"), std::string::npos);
  EXPECT_EQ(notes[1],
            "Note: PC clock UTC-5.00 from 2025-08-19 20:00:00; plan keeps SITE.TXT's -6.00");
  // Title, empty, fewest, highest, the periods, empty, the two windows,
  // empty, the notes, empty, the keys.
  ASSERT_EQ(screen.size(), 13u) << frames[2];
  EXPECT_EQ(screen[4].rfind("PDOP above 6 or fewer than 4 SV's:", 0), 0u);
  EXPECT_EQ(screen[6].rfind("Best 2 h for PDOP: 2025-08-", 0), 0u) << screen[6];
  EXPECT_EQ(screen[7].rfind("Best 2 h for SV's: 2025-08-", 0), 0u) << screen[7];
  EXPECT_EQ(screen[8], "");
  EXPECT_EQ(screen[9], notes[0]);
  EXPECT_EQ(screen[10], notes[1]);
  EXPECT_EQ(screen[11], "");
  EXPECT_EQ(screen[12].rfind("Page 2 of ", 0), 0u);
}

// With many periods of poor geometry the notes still show: the periods give
// up their lines, the last one saying how many are left out, so that the
// summary's page fits its window.
TEST(PlanChart, NotesTakeThePeriodsLastLines) {
  std::vector<std::pair<int, double>> values;
  for (int i = 0; i < kPlanDaySteps; ++i) values.emplace_back(i % 2 == 0 ? 3 : 8, 2.0);
  const VisibilityPlan plan = made_plan(clock_seconds({2025, 8, 11, 0, 0, 0}), values);
  for (const int rows : {24, 16}) {
    for (size_t note_count : {0u, 1u, 3u}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(note_count) + " notes");
      PlanSummaryPage page{24, 2, "", {}, {}};
      for (size_t i = 0; i < note_count; ++i) page.notes.push_back("note " + std::to_string(i));
      const std::vector<std::string> lines = compose_plan_summary(plan, page, rows);
      EXPECT_LE(static_cast<int>(lines.size()), rows - kPlanPageFooterLines);
      ASSERT_GE(lines.size(), 5u);
      EXPECT_EQ(lines[4].substr(0, 48), "PDOP above 6 or fewer than 4 SV's: 00:00-00:10, ");
      // The periods shown and those the last line says are left out make 72.
      size_t last_period = 4;
      while (lines[last_period + 1].rfind(" ", 0) == 0) ++last_period;
      int shown = 0;
      for (size_t row = 4; row <= last_period; ++row) {
        const std::string& line = lines[row];
        for (size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1)) {
          if (at >= 1 && std::isdigit(static_cast<unsigned char>(line[at - 1]))) ++shown;
        }
      }
      const size_t and_at = lines[last_period].rfind(" and ");
      const int left_out =
          and_at == std::string::npos ? 0 : std::atoi(lines[last_period].c_str() + and_at + 5);
      EXPECT_EQ(shown + left_out, 72);
      if (rows == 16) {
        EXPECT_GT(left_out, 0);
      }
      for (size_t i = 0; i < note_count; ++i) {
        EXPECT_EQ(lines[lines.size() - note_count + i], "note " + std::to_string(i));
      }
      for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    }
  }
  // A note wider than the screen is cut to its width.
  const PlanSummaryPage wide{24, 0, "", {}, {std::string(120, 'n')}};
  EXPECT_EQ(compose_plan_summary(plan, wide, 24).back(), std::string(79, 'n'));
}

// With a horizon, the summary names its file on a line of its own, whole
// (after the title it would be cut at 80 columns); the page still fits.
TEST(PlanChart, TheSummaryNamesTheHorizonFileWhole) {
  std::vector<std::pair<int, double>> values;
  for (int i = 0; i < kPlanDaySteps; ++i) values.emplace_back(i % 2 == 0 ? 3 : 8, 2.0);
  VisibilityPlan plan = made_plan(clock_seconds({2025, 8, 11, 0, 0, 0}), values);
  const std::string head = "Plan summary: 24 hours from 2025-08-11 00:00:00, SV's above 10 deg";
  const PlanSummaryPage page{24, 2, "HORIZON.TXT", {}, {}};
  EXPECT_EQ(compose_plan_summary(plan, page, 24)[0], head);
  plan.horizon_used = true;
  for (const int rows : {24, 16}) {
    const std::vector<std::string> lines = compose_plan_summary(plan, page, rows);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], head + " + horizon");
    EXPECT_EQ(lines[1], "Horizon file: HORIZON.TXT");
    EXPECT_EQ(lines[2], "");
    EXPECT_LE(static_cast<int>(lines.size()), rows - kPlanPageFooterLines);
  }
}

// A resize or a continue after a stop while the chart waits for its key
// draws the chart again; the next key returns.
TEST_F(PlanTest, ARedrawDrawsTheChartAgain) {
  push_plan_answers({""});
  scripted_push_redraw(1, false);
  scripted_push_key(kKeyEscape, 2);
  scripted_push_key('7', 3);  // left for the menu
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2], frames[1]);
  EXPECT_NE(frames[1].find("Data appended to the file PLAN.CSV"), std::string::npos);
  EXPECT_EQ(read_key(), '7');
}

// Another run holding PLAN.CSV: the block waits for the lock, says so once
// and then comes whole, after the other run's lines. A free file is not
// waited for, and the lock is given back. A plan without steps writes
// nothing, not even the file.
TEST_F(PlanTest, ThePlanFileIsLockedAndAPlanWithoutStepsLeavesNothing) {
  VisibilityPlan plan;
  ASSERT_TRUE(plan_of(kMonday, 10, 3, &plan));
  const std::string title = plan_title_line(plan, session_.almanac, session_.site);
  std::string block = title;
  for (const std::string& line : plan_csv_lines(plan)) block += line;
  // The other run: an open file of its own, locked.
  const int other = ::open("PLAN.CSV", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::write(other, "other run\n", 10), 10);
  int waits = 0;
  Failure failure = append_plan_file(title, plan, [&] {
    ++waits;
    EXPECT_EQ(read_text("PLAN.CSV"), "other run\n");  // nothing of ours before the lock
    ::flock(other, LOCK_UN);                          // the other run is done
  });
  EXPECT_FALSE(failed(failure));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(read_text("PLAN.CSV"), "other run\n" + block);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock was not given back";
  ::flock(other, LOCK_UN);
  failure = append_plan_file(title, plan, [&] { ++waits; });
  EXPECT_FALSE(failed(failure));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(read_text("PLAN.CSV"), "other run\n" + block + block);
  ::close(other);

  std::filesystem::remove("PLAN.CSV");
  EXPECT_FALSE(failed(append_plan_file(title, VisibilityPlan{10, {}, 0}, [&] { ++waits; })));
  EXPECT_FALSE(std::filesystem::exists("PLAN.CSV"));
}

TEST_F(PlanTest, PlanFileFailuresComeBackAsReportFileFailures) {
  std::filesystem::create_directory("PLAN.CSV");
  push_plan_answers({""});
  Failure failure = run_visibility_plan(session_);
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.file, "PLAN.CSV");
  EXPECT_EQ(failure.message, "\nCould not open PLAN.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), kIntro + kStart + kHours + kPrompt + kWindow);

  // /dev/full: the header's write fails.
  std::filesystem::remove("PLAN.CSV");
  std::filesystem::create_symlink("/dev/full", "PLAN.CSV");
  push_plan_answers({""});
  failure = run_visibility_plan(session_);
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.file, "PLAN.CSV");
  EXPECT_EQ(failure.message, "\nCould not write PLAN.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), kIntro + kStart + kHours + kPrompt + kWindow);
}

}  // namespace
