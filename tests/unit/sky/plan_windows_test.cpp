// The plan's best windows: against a search of every window on random step
// lists full of ties and steps without a figure, the window lengths a plan
// takes, and the edges (a 1-hour plan, "none").
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sky/plan_windows.h"

namespace {

// Every window of `hours`, its worst figures by a loop over its steps; the
// first of the best kept.
BestWindows search_every_window(const std::vector<PlanStepFigures>& steps, int hours) {
  BestWindows best;
  if (hours < 1) return best;
  const int span = 6 * hours;
  for (int first = 0; first + span < static_cast<int>(steps.size()); ++first) {
    PlanWindow window{first, first + span, true, 0.0, 1000};
    for (int i = first; i <= first + span; ++i) {
      const PlanStepFigures& s = steps[static_cast<size_t>(i)];
      window.satellites = std::min(window.satellites, s.satellites);
      if (!s.dop_valid) window.pdop_valid = false;
      if (s.dop_valid && s.pdop > window.pdop) window.pdop = s.pdop;
    }
    if (!window.pdop_valid) window.pdop = 0.0;
    if (window.pdop_valid && (!best.lowest_pdop || window.pdop < best.lowest_pdop->pdop)) {
      best.lowest_pdop = window;
    }
    if (!best.most_satellites || window.satellites > best.most_satellites->satellites) {
      best.most_satellites = window;
    }
  }
  return best;
}

void expect_same_window(const std::optional<PlanWindow>& got,
                        const std::optional<PlanWindow>& want) {
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->first_step, want->first_step);
  EXPECT_EQ(got->last_step, want->last_step);
  EXPECT_EQ(got->pdop_valid, want->pdop_valid);
  EXPECT_EQ(got->pdop, want->pdop);
  EXPECT_EQ(got->satellites, want->satellites);
}

TEST(PlanWindows, AgreeWithASearchOfEveryWindow) {
  std::mt19937 random(2026);
  int without_pdop_window = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int plan_hours = 1 + trial % 168;
    const int count = 6 * plan_hours;
    // Few distinct values, so that ties are common; in some plans most
    // steps lack a figure.
    const double missing = (trial % 5 == 0) ? 0.3 : 0.03;
    std::uniform_int_distribution<int> satellites(0, 12);
    std::uniform_int_distribution<int> pdop_tenths(12, 30);
    std::bernoulli_distribution no_figure(missing);
    std::vector<PlanStepFigures> steps;
    for (int i = 0; i < count; ++i) {
      const bool valid = !no_figure(random);
      steps.push_back(
          PlanStepFigures{satellites(random), valid, valid ? pdop_tenths(random) / 10.0 : 0.0});
    }
    for (const int hours : {1, 2, 5, plan_hours - 1, plan_hours, plan_hours + 3}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(plan_hours) +
                   "-hour plan, " + std::to_string(hours) + "-hour window");
      const BestWindows got = best_windows(steps, hours);
      const BestWindows want = search_every_window(steps, hours);
      expect_same_window(got.lowest_pdop, want.lowest_pdop);
      expect_same_window(got.most_satellites, want.most_satellites);
      if (want.most_satellites && !want.lowest_pdop) ++without_pdop_window;
    }
  }
  // Some plans had no window with a figure at every step.
  EXPECT_GT(without_pdop_window, 10);
}

TEST(PlanWindows, TiesGoToTheEarliestAndAWindowEndsSixWStepsOn) {
  // A 4-hour plan, flat: every 2-hour window is as good as any other.
  std::vector<PlanStepFigures> steps(24, PlanStepFigures{8, true, 1.5});
  BestWindows best = best_windows(steps, 2);
  ASSERT_TRUE(best.lowest_pdop && best.most_satellites);
  EXPECT_EQ(best.lowest_pdop->first_step, 0);
  EXPECT_EQ(best.lowest_pdop->last_step, 12);
  EXPECT_EQ(best.most_satellites->first_step, 0);
  // A bad step at 5 leaves the windows from 6 on; the best is the first.
  steps[5] = PlanStepFigures{3, true, 7.5};
  best = best_windows(steps, 2);
  EXPECT_EQ(best.lowest_pdop->first_step, 6);
  EXPECT_EQ(best.lowest_pdop->last_step, 18);
  EXPECT_EQ(best.lowest_pdop->pdop, 1.5);
  EXPECT_EQ(best.most_satellites->first_step, 6);
  EXPECT_EQ(best.most_satellites->satellites, 8);
  // No figure at the last step leaves the window of step 11 without one.
  steps[23].dop_valid = false;
  best = best_windows(steps, 3);  // windows 0 to 5, each holding step 5
  EXPECT_EQ(best.lowest_pdop->first_step, 0);
  EXPECT_EQ(best.lowest_pdop->pdop, 7.5);
  EXPECT_EQ(best.most_satellites->satellites, 3);
}

TEST(PlanWindows, NoneWithoutAFigureAtEveryStepOfSomeWindow) {
  std::vector<PlanStepFigures> steps(12, PlanStepFigures{5, true, 2.0});
  steps[6].dop_valid = false;  // in every 1-hour window of a 2-hour plan
  const BestWindows best = best_windows(steps, 1);
  EXPECT_FALSE(best.lowest_pdop.has_value());
  ASSERT_TRUE(best.most_satellites.has_value());
  EXPECT_FALSE(best.most_satellites->pdop_valid);
}

TEST(PlanWindows, LengthsAPlanTakes) {
  struct LengthCase {
    int plan_hours;
    int default_hours;
    int longest;
  };
  const LengthCase cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {24, 2, 23}, {168, 2, 167}};
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.plan_hours);
    EXPECT_EQ(default_window_hours(c.plan_hours), c.default_hours);
    EXPECT_FALSE(window_hours_allowed(0, c.plan_hours));
    EXPECT_FALSE(window_hours_allowed(c.longest + 1, c.plan_hours));
    if (c.longest >= 1) {
      EXPECT_TRUE(window_hours_allowed(1, c.plan_hours));
      EXPECT_TRUE(window_hours_allowed(c.longest, c.plan_hours));
    }
    // The longest window still fits the plan's steps; one more hour does not.
    const std::vector<PlanStepFigures> steps(static_cast<size_t>(6 * c.plan_hours),
                                             PlanStepFigures{6, true, 2.0});
    EXPECT_EQ(best_windows(steps, c.longest).most_satellites.has_value(), c.longest >= 1);
    EXPECT_FALSE(best_windows(steps, c.longest + 1).most_satellites.has_value());
  }
  EXPECT_FALSE(best_windows({}, 1).most_satellites.has_value());
  EXPECT_FALSE(best_windows(std::vector<PlanStepFigures>(50, {6, true, 2.0}), -1).lowest_pdop);
}

}  // namespace
