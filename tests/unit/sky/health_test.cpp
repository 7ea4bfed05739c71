// The almanac's health where a receiver would use it: a satellite whose
// health is not 0 is listed by key 1 (with its line below the count) and
// drawn by key 2 (its PRN in parentheses), but left out of the counts, the
// DOP and the plan unless key 2's `u` (or --include-unhealthy) has it used.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "input/session.h"
#include "orbit/gps_time.h"
#include "platform/keyboard.h"
#include "screens/plan_screen.h"
#include "screens/realtime_display.h"
#include "screens/sky_geometry.h"
#include "screens/sky_labels.h"
#include "screens/sky_plot.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

using sky_test::split_frames;
using sky_test::split_lines;

const int64_t kMonday = clock_seconds({2025, 8, 11, 12, 0, 0});

// The real almanac of week 2379 over Boulder, with the PRNs of
// kUnhealthy marked unhealthy (health 63, as the almanac writes it) in
// `sick_`, and left as they are in `healthy_`.
class HealthTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    if (HasFatalFailure()) return;
    scripted_reset();
    ASSERT_TRUE(sky_test::load_almanac(&healthy_, sky_test::kAlmanac, 2025));
    sky_test::set_site(&healthy_, -105.27, 40.01, 1655.0, -6.0, 18);
    sick_ = healthy_;
    for (int i = 0; i < sick_.almanac.count; ++i) {
      AlmanacRecord& record = sick_.almanac.records[i];
      if (unhealthy(record.prn)) record.health = 63;
    }
    gps_ = gps_time_from_clock(kMonday, healthy_.site.local_to_utc_seconds,
                               healthy_.site.gps_utc_seconds);
  }
  void TearDown() override {
    close_all_files();
    WorkFolderTest::TearDown();
  }

  // The PRNs above the horizon at kMonday that the test marks unhealthy:
  // two of them high above the mask, so that counts and DOP change.
  static bool unhealthy(int16_t prn) { return prn == kFirst || prn == kSecond; }
  static constexpr int16_t kFirst = 10;
  static constexpr int16_t kSecond = 23;

  Session healthy_;
  Session sick_;
  GpsTime gps_{};
};

std::vector<int16_t> used_prns(const SkyView& view) {
  return std::vector<int16_t>(view.mask_prns, view.mask_prns + view.above_mask);
}

TEST_F(HealthTest, UnhealthySatellitesAreListedButNotUsedUnlessIncluded) {
  const SkyView all = compute_sky_view(healthy_.almanac, healthy_.site.ecef, gps_, 10.0);
  const SkyView view = compute_sky_view(sick_.almanac, sick_.site.ecef, gps_, 10.0);
  // The test's PRNs are used when healthy.
  const std::vector<int16_t> all_used = used_prns(all);
  ASSERT_EQ(std::count(all_used.begin(), all_used.end(), kFirst), 1);
  ASSERT_EQ(std::count(all_used.begin(), all_used.end(), kSecond), 1);

  // Listed alike, each with its health; the unhealthy ones not used.
  ASSERT_EQ(view.above_horizon, all.above_horizon);
  std::vector<int16_t> expected_used;
  for (int i = 0; i < view.above_horizon; ++i) {
    const SkySatellite& s = view.satellites[i];
    EXPECT_EQ(s.prn, all.satellites[i].prn);
    EXPECT_EQ(s.elevation_degrees, all.satellites[i].elevation_degrees);
    EXPECT_EQ(s.health, unhealthy(s.prn) ? 63 : 0);
    EXPECT_EQ(s.masked, all.satellites[i].masked);
    EXPECT_EQ(s.used, !s.masked && !unhealthy(s.prn)) << s.prn;
    if (s.used) expected_used.push_back(s.prn);
  }
  EXPECT_EQ(used_prns(view), expected_used);
  EXPECT_EQ(view.above_mask, all.above_mask - 2);
  // The DOP of the satellites used: worse without the two.
  ASSERT_TRUE(view.dop.valid && all.dop.valid);
  EXPECT_GT(view.dop.pdop, all.dop.pdop);
  EXPECT_EQ(unhealthy_prns(view), (std::vector<int16_t>{kFirst, kSecond}));
  EXPECT_TRUE(unhealthy_prns(all).empty());

  // Included, they count as healthy ones: the very same figures.
  SkyMask included;
  included.elevation_deg = 10.0;
  included.include_unhealthy = true;
  const SkyView with = compute_sky_view(sick_.almanac, sick_.site.ecef, gps_, included);
  EXPECT_EQ(used_prns(with), all_used);
  EXPECT_EQ(with.dop.pdop, all.dop.pdop);
  EXPECT_EQ(with.dop.gdop, all.dop.gdop);
}

// Key 1 lists every satellite, whatever its health, and names the
// unhealthy ones it lists on one line below the count.
TEST_F(HealthTest, Key1ListsThemAndNamesThemBelowTheCount) {
  const sky_test::Key1Screen healthy = sky_test::key1_at(healthy_, kMonday);
  scripted_take_output();
  ASSERT_TRUE(draw_realtime_refresh(sick_, kMonday));
  const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines.back(), "Unhealthy in the almanac: PRN 10, 23");
  const std::string& count_line = lines[lines.size() - 2];
  EXPECT_NE(count_line.find("  " + std::to_string(healthy.count) + " SV's"), std::string::npos)
      << count_line;
  EXPECT_EQ(lines.size() - 8, healthy.rows.size());
  // No such line for a sky without an unhealthy satellite.
  const SkyView view = compute_sky_view(healthy_.almanac, healthy_.site.ecef, gps_, 0.0);
  EXPECT_EQ(realtime_unhealthy_text(view), "");
}

// Key 2 draws them in parentheses and lists them as not used; `u` has them
// used (the counts and DOP then those of a healthy almanac) and says what
// it will do next; the choice is kept for key 3, which then counts them too.
TEST_F(HealthTest, Key2sUKeyUsesThemForKeys2And3Alike) {
  scripted_push_key_during_wait('u', 0);
  scripted_push_key_during_wait('x', 0);
  SkyChoices choices;
  run_sky_plot(sick_, &choices);
  EXPECT_TRUE(choices.include_unhealthy);
  const std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_EQ(frames.size(), 2u);
  scripted_take_output();
  ASSERT_TRUE(draw_sky_plot_refresh(healthy_, kMonday, kDefaultMaskDegrees, 80, 24, false));
  const std::vector<std::string> healthy_lines =
      split_lines(split_frames(scripted_take_output()).at(0));
  const std::vector<std::string> before = split_lines(frames[0]);
  const std::vector<std::string> after = split_lines(frames[1]);
  const std::string healthy_count = sky_test::value_after(healthy_lines, "Above mask:");
  EXPECT_EQ(std::stoi(sky_test::value_after(before, "Above mask:")), std::stoi(healthy_count) - 2);
  EXPECT_EQ(sky_test::value_after(after, "Above mask:"), healthy_count);
  EXPECT_EQ(sky_test::value_after(after, "PDOP"), sky_test::value_after(healthy_lines, "PDOP"));
  EXPECT_NE(frames[0].find("Unhealthy, not used: 10 23"), std::string::npos) << frames[0];
  EXPECT_NE(frames[1].find("Unhealthy, used: 10 23"), std::string::npos) << frames[1];
  EXPECT_EQ(before.back(),
            "+ = Mask up   - = Mask down   u = Use unhealthy   any other Key to Quit");
  EXPECT_EQ(after.back(),
            "+ = Mask up   - = Mask down   u = Drop unhealthy   any other Key to Quit");
  for (const std::string& frame : frames) {
    EXPECT_NE(frame.find("(10)"), std::string::npos) << frame;
    EXPECT_NE(frame.find("(23)"), std::string::npos) << frame;
  }

  // Key 3 with key 2's choice, and without it.
  for (const bool include : {true, false}) {
    SCOPED_TRACE(include ? "unhealthy used" : "unhealthy left out");
    scripted_reset();
    scripted_set_clock({2025, 8, 11, 12, 0, 0});
    std::filesystem::remove("PLAN.CSV");
    choices.include_unhealthy = include;
    for (int i = 0; i < 4; ++i) scripted_push_answer("");
    EXPECT_FALSE(failed(run_visibility_plan(sick_, choices)));
    VisibilityPlan plan;
    SkyMask mask;
    mask.elevation_deg = kDefaultMaskDegrees;
    mask.include_unhealthy = include;
    ASSERT_TRUE(
        compute_visibility_plan(sick_.almanac, sick_.site, kMonday, mask, kPlanDaySteps, &plan));
    std::string expected = plan_title_line(plan, sick_.almanac, sick_.site);
    for (const std::string& line : plan_csv_lines(plan)) expected += line;
    EXPECT_EQ(read_text("PLAN.CSV"), expected);
    EXPECT_EQ(expected.find(", unhealthy SV's used\n") != std::string::npos, include);
    // Left out, they are in no step; used, they are in the steps a healthy
    // almanac has them in.
    VisibilityPlan healthy_plan;
    ASSERT_TRUE(compute_visibility_plan(healthy_.almanac, healthy_.site, kMonday,
                                        kDefaultMaskDegrees, kPlanDaySteps, &healthy_plan));
    for (size_t i = 0; i < plan.steps.size(); ++i) {
      const PlanStep& step = plan.steps[i];
      const PlanStep& all = healthy_plan.steps[i];
      std::vector<int16_t> want(all.prns, all.prns + all.satellites);
      if (!include) {
        want.erase(std::remove_if(want.begin(), want.end(), unhealthy), want.end());
      }
      ASSERT_EQ(std::vector<int16_t>(step.prns, step.prns + step.satellites), want) << i;
    }
  }
}

// An unhealthy satellite's label is its PRN in parentheses, the digits at
// the satellite's own cell; a healthy one's stays the PRN alone.
TEST(HealthLabels, UnhealthyLabelsStandInParenthesesAroundTheirCell) {
  const SkyGeometry g = sky_geometry(80, 24);
  SkySatellite sick{10, 45.0, 50.0};
  sick.health = 63;
  const SkySatellite well{12, 200.0, 40.0};
  EXPECT_EQ(sky_label_text(sick), "(10)");
  EXPECT_EQ(sky_label_text(well), "12");
  const SkySatellite both[] = {sick, well};
  const LabelPlacement placement = place_sky_labels(g, both, 2);
  ASSERT_EQ(placement.labels.size(), 6u);  // N, E, S, W and the two
  const SkyCellOffset cell = sky_cell_offset(g, 45.0, 50.0);
  const PlacedLabel& label = placement.labels[4];
  EXPECT_EQ(label.prn, 10);
  EXPECT_EQ(label.text, "(10)");
  EXPECT_EQ(label.row, g.centre_row + cell.dy);
  EXPECT_EQ(label.first_column + 1, g.centre_column + cell.dx);
}

}  // namespace
