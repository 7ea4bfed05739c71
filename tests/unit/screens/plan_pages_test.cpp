// Key 3's pages: the visibility chart's cells against the plan's steps, its
// rows a page for the window's size, the passes pages against the passes
// found, the best windows against a search of the plan's steps, and the
// pages in their order with the keys that move through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "input/session.h"
#include "orbit/calendar.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "screens/plan_chart.h"
#include "screens/plan_pages.h"
#include "screens/plan_screen.h"
#include "sky/passes.h"
#include "sky/plan_columns.h"
#include "sky/visibility_plan.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

using sky_test::decode_utf8;
using sky_test::split_frames;
using sky_test::split_lines;

const int64_t kMonday = calendar_seconds(2025, 8, 11, 12, 0, 0);

// A real almanac of 31 healthy satellites over Boulder.
class PlanPagesTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sky_test::load_almanac(&session_, sky_test::kAlmanac, 2025));
    sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
    for (int i = 0; i < session_.almanac.count; ++i) {
      prns_.push_back(session_.almanac.records[i].prn);
    }
    std::sort(prns_.begin(), prns_.end());
  }
  void TearDown() override {
    close_all_files();
    WorkFolderTest::TearDown();
  }

  VisibilityPlan plan_of(int hours, int mask = 10) const {
    VisibilityPlan plan;
    EXPECT_TRUE(
        compute_visibility_plan(session_.almanac, session_.site, kMonday, mask, 6 * hours, &plan));
    return plan;
  }

  Session session_;
  std::vector<int16_t> prns_;
};

bool step_has(const PlanStep& step, int16_t prn) {
  return std::find(step.prns, step.prns + step.satellites, prn) != step.prns + step.satellites;
}

// Each cell of each row against the plan's steps in its column: full when
// the satellite is in every step, half in some, blank in none.
TEST_F(PlanPagesTest, VisibilityCellsAreThePlansSteps) {
  for (const int hours : {3, 24, 168}) {
    for (const bool utf8 : {false, true}) {
      SCOPED_TRACE(std::to_string(hours) + " hours" + (utf8 ? ", UTF-8" : ", ASCII"));
      const VisibilityPlan plan = plan_of(hours);
      const std::vector<std::vector<std::string>> pages =
          compose_visibility_pages(plan, prns_, utf8, 24);
      ASSERT_EQ(pages.size(), 2u);  // 31 satellites, 16 a page
      const std::vector<PlanColumnSpan> spans = plan_column_spans(6 * hours);
      const char32_t full = utf8 ? U'\u2588' : U'#';
      const char32_t half = utf8 ? U'\u2592' : U':';
      size_t row = 0;
      int halves = 0;
      for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<std::string>& page = pages[p];
        EXPECT_LE(page.size() + 2, 24u);
        EXPECT_NE(page.front().find(", page " + std::to_string(p + 1) + " of 2"), std::string::npos)
            << page.front();
        for (const std::string& line : page) EXPECT_LE(decode_utf8(line).size(), 79u) << line;
        const size_t rows_here = page.size() - 4;  // title, axis, hours, legend
        EXPECT_EQ(rows_here, p == 0 ? 16u : 15u);
        for (size_t r = 1; r <= rows_here; ++r, ++row) {
          const std::u32string cells = decode_utf8(page[r]);
          int prn = 0;
          ASSERT_EQ(std::sscanf(page[r].c_str(), "%d", &prn), 1) << page[r];
          ASSERT_EQ(prn, prns_[row]);
          for (size_t c = 0; c < spans.size(); ++c) {
            int in = 0;
            for (int s = spans[c].first_step; s <= spans[c].last_step; ++s) {
              in += step_has(plan.steps[static_cast<size_t>(s)], static_cast<int16_t>(prn)) ? 1 : 0;
            }
            const int steps = spans[c].last_step - spans[c].first_step + 1;
            const char32_t want = in == steps ? full : in > 0 ? half : U' ';
            const char32_t got = 5 + c < cells.size() ? cells[5 + c] : U' ';
            ASSERT_EQ(got, want) << "PRN " << prn << ", column " << c;
            halves += want == half ? 1 : 0;
          }
        }
      }
      EXPECT_EQ(row, prns_.size());
      EXPECT_GT(halves, 0);  // the half-filled cells were exercised
    }
  }
}

// A smaller window takes fewer rows a page, at least one; every row once.
TEST_F(PlanPagesTest, VisibilityRowsFitTheWindow) {
  const VisibilityPlan plan = plan_of(24);
  const struct {
    int rows;
    size_t per_page;
  } cases[] = {{24, 16}, {40, 16}, {22, 16}, {21, 15}, {12, 6}, {7, 1}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows");
    const std::vector<std::vector<std::string>> pages =
        compose_visibility_pages(plan, prns_, false, c.rows);
    ASSERT_EQ(pages.size(), (prns_.size() + c.per_page - 1) / c.per_page);
    size_t rows = 0;
    for (const std::vector<std::string>& page : pages) {
      EXPECT_LE(page.size() - 4, c.per_page);
      rows += page.size() - 4;
    }
    EXPECT_EQ(rows, prns_.size());
  }
  // No satellite: one page of the axis alone.
  const std::vector<std::vector<std::string>> none = compose_visibility_pages(plan, {}, false, 24);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].size(), 4u);
}

// The passes pages: a row per pass in the order given, times and azimuths
// of the pass, blank where the pass was in progress at the start or end.
TEST(PlanPassesPages, RowsAreThePasses) {
  const int64_t start = calendar_seconds(2025, 8, 11, 12, 0, 0);
  const SatellitePass across_start{5, std::nullopt, 61.25, start + 300,
                                   PassEdge{start + 3725, 131.25}};
  const SatellitePass whole{5, PassEdge{start + 40000, 290.04}, 33.456, start + 42000,
                            PassEdge{start + 44000, 12.5}};
  const SatellitePass across_end{12, PassEdge{start + 80000, 0.0}, 10.5, start + 86399,
                                 std::nullopt};
  EXPECT_EQ(passes_page_row(across_start),
            "  5                          61.2  08-11 12:05:00  08-11 13:02:05 131.2");
  EXPECT_EQ(passes_page_row(whole),
            "  5  08-11 23:06:40 290.0    33.5  08-11 23:40:00  08-12 00:13:20  12.5");
  EXPECT_EQ(passes_page_row(across_end), " 12  08-12 10:13:20   0.0    10.5  08-12 11:59:59");
  std::vector<SatellitePass> passes;
  for (int i = 0; i < 45; ++i) passes.push_back(i % 3 == 0 ? across_start : whole);
  const std::vector<std::vector<std::string>> pages = compose_passes_pages(passes, 10, true, 24);
  ASSERT_EQ(pages.size(), 3u);  // 19 rows a page in 24 rows
  size_t row = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(pages[p].front(),
              "Passes above 10 deg + horizon, times of the PC clock "
              "(month-day), page " +
                  std::to_string(p + 1) + " of 3");
    EXPECT_EQ(pages[p][1].rfind("PRN  Rise", 0), 0u);
    EXPECT_LE(pages[p].size() + 2, 24u);
    for (size_t r = 2; r + 1 < pages[p].size(); ++r, ++row) {
      EXPECT_EQ(pages[p][r], passes_page_row(passes[row]));
    }
  }
  EXPECT_EQ(row, passes.size());
  const std::vector<std::vector<std::string>> none = compose_passes_pages({}, 60, false, 24);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0][1], "No satellite is above the mask within the plan.");
}

// The best windows' lines against every window of the plan's steps: the
// lowest worst PDOP and the most satellites at the worst step, the earliest
// of equals; each window shown from its first step's time to W hours on.
TEST_F(PlanPagesTest, BestWindowsAreThoseOfASearchOfThePlansSteps) {
  for (const int mask : {10, 35}) {
    const VisibilityPlan plan = plan_of(24, mask);
    for (const int window : {1, 2, 5, 23}) {
      SCOPED_TRACE("mask " + std::to_string(mask) + ", " + std::to_string(window) + " h");
      const int span = 6 * window;
      std::optional<int> pdop_first;
      double pdop_best = 0.0;
      int sats_first = -1;
      int sats_best = -1;
      for (int first = 0; first + span < static_cast<int>(plan.steps.size()); ++first) {
        bool valid = true;
        double worst = 0.0;
        int fewest = 1000;
        for (int i = first; i <= first + span; ++i) {
          const PlanStep& step = plan.steps[static_cast<size_t>(i)];
          valid = valid && step.dop.valid;
          if (step.dop.valid) worst = std::max(worst, step.dop.pdop);
          fewest = std::min(fewest, step.satellites);
        }
        if (valid && (!pdop_first || worst < pdop_best)) {
          pdop_first = first;
          pdop_best = worst;
        }
        if (fewest > sats_best) {
          sats_first = first;
          sats_best = fewest;
        }
      }
      auto span_text = [&](int first) {
        const std::string from = std::string(plan_date(plan.steps[first].clock).text, 16);
        const std::string to =
            std::string(plan_date(plan.steps[first].clock + 3600LL * window).text, 16);
        return from + " to " + (from.substr(0, 10) == to.substr(0, 10) ? to.substr(11) : to);
      };
      const std::vector<std::string> lines =
          plan_summary_lines(plan, window, kPlanNoLimit, kPlanNoLimit);
      ASSERT_GE(lines.size(), 5u);
      const std::string head = "Best " + std::to_string(window) + " h for ";
      if (pdop_first) {
        char pdop[16];
        std::snprintf(pdop, sizeof pdop, "%.2f", pdop_best);
        EXPECT_EQ(lines[lines.size() - 2],
                  head + "PDOP: " + span_text(*pdop_first) + ", highest PDOP " + pdop);
      } else {
        EXPECT_EQ(lines[lines.size() - 2],
                  head + "PDOP: none (no window with a PDOP figure at every step)");
      }
      EXPECT_EQ(lines.back(), head + "SV's: " + span_text(sats_first) + ", at least " +
                                  std::to_string(sats_best) + " SV's");
    }
    // No window for a plan of one hour.
    const VisibilityPlan hour = plan_of(1, mask);
    EXPECT_EQ(plan_summary_lines(hour, 0, kPlanNoLimit, kPlanNoLimit).size(), 3u);
  }
}

// Key 3's pages in order, a key each: the chart, the summary, the
// visibility chart's two pages, the passes pages; a key on the last returns
// to the menu, ESC on any returns at once.
TEST_F(PlanPagesTest, Key3ShowsItsPagesInOrder) {
  scripted_set_console_size(24, 80);
  const std::vector<std::string> answers = {"", "", "", ""};
  for (const std::string& a : answers) scripted_push_answer(a);
  for (int i = 0; i < 12; ++i) scripted_push_key('x', i + 1);
  scripted_push_key('7', 20);  // after the last page: left for the menu
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_GE(frames.size(), 6u);
  frames.erase(frames.begin());  // the prompts
  // The passes of the satellites over the plan's day, as find_passes gives them.
  std::vector<SatellitePass> passes;
  std::vector<const AlmanacRecord*> records;
  for (int i = 0; i < session_.almanac.count; ++i) records.push_back(&session_.almanac.records[i]);
  std::sort(records.begin(), records.end(),
            [](const AlmanacRecord* a, const AlmanacRecord* b) { return a->prn < b->prn; });
  const SiteConfig& site = session_.site;
  for (const AlmanacRecord* record : records) {
    const auto found =
        find_almanac_passes(*record, site.ecef, site.local_to_utc_seconds, site.gps_utc_seconds,
                            10.0, Horizon{}, kMonday, kMonday + 86400);
    ASSERT_TRUE(found.has_value());
    passes.insert(passes.end(), found->begin(), found->end());
  }
  const size_t passes_pages = (passes.size() + 18) / 19;
  ASSERT_EQ(frames.size(), 4 + passes_pages);
  const std::vector<std::string> titles = {"Visibility and DOP plan, SV's above 10 deg,",
                                           "Plan summary: 24 hours from 2025-08-11 12:00:00",
                                           "Visibility of each SV, above 10 deg,",
                                           "Visibility of each SV, above 10 deg,"};
  std::vector<std::string> shown_rows;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const std::vector<std::string> lines = split_lines(frames[i]);
    ASSERT_LE(lines.size(), 24u);
    const std::string title = i < titles.size() ? titles[i] : "Passes above 10 deg,";
    EXPECT_EQ(lines.front().rfind(title, 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), plan_page_keys(i, frames.size()));
    if (i >= titles.size()) {
      for (size_t r = 2; r + 3 < lines.size(); ++r) shown_rows.push_back(lines[r]);
    }
  }
  ASSERT_EQ(shown_rows.size(), passes.size());
  for (size_t i = 0; i < passes.size(); ++i) EXPECT_EQ(shown_rows[i], passes_page_row(passes[i]));
  // One key a page, the last page's taking the screen back to the menu.
  size_t left = 0;
  int key = read_key();
  for (; key == 'x'; key = read_key()) ++left;
  EXPECT_EQ(left, 12 - frames.size());
  EXPECT_EQ(key, '7');
  EXPECT_EQ(plan_page_keys(0, 2), "Page 1 of 2: any key for the next page, ESC for the menu");
  EXPECT_EQ(plan_page_keys(1, 2), "Page 2 of 2: any key for the menu");

  // ESC on the third page: back at once.
  scripted_reset();
  scripted_set_console_size(24, 80);
  std::filesystem::remove("PLAN.CSV");
  for (const std::string& a : answers) scripted_push_answer(a);
  scripted_push_key('x', 1);
  scripted_push_key('x', 2);
  scripted_push_key(kKeyEscape, 3);
  scripted_push_key('7', 4);
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  EXPECT_EQ(split_frames(scripted_take_output()).size(), 1u + 3u);
  EXPECT_EQ(read_key(), '7');
}

}  // namespace
