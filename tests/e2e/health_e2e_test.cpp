// The almanac's health through the real program: the example almanac's PRN 10
// (health 63) above the mask in the small hours of the example day, left out
// of key 2's figures and key 3's plan until key 2's `u` takes it in, for both
// screens alike, and out again on a second `u`.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/plan_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::Millis;

constexpr const char* kMenuLast = "  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV";

constexpr const char* kUseKeys =
    "+ = Mask up   - = Mask down   u = Use unhealthy   any other Key to Quit";
constexpr const char* kDropKeys =
    "+ = Mask up   - = Mask down   u = Drop unhealthy   any other Key to Quit";
constexpr const char* kPlanFirstPage = "Page 1 of ";
constexpr const char* kPlanSummaryPage = "Page 2 of ";

// PRN 10 is above the 10-degree mask from 23:10 to 04:40 around this instant.
constexpr const char* kNightOfTheExampleDay = "2026-12-25 02:00:00";

// The text after `label` on the screen's first line that holds it, up to the
// next two spaces ("Above mask:     7 SV's" gives "7 SV's"); empty when none.
std::string figure_after(const e2e::PtyProcess& p, const std::string& label) {
  for (int row = 0; row < p.screen().rows(); ++row) {
    const std::string line = p.screen_line(row);
    const size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const size_t start = line.find_first_not_of(' ', at + label.size());
    if (start == std::string::npos) return {};
    return line.substr(start, line.find("  ", start) - start);
  }
  return {};
}

bool on_screen(const e2e::PtyProcess& p, const std::string& text) {
  return p.screen_text().find(text) != std::string::npos;
}

// Key 2's figures as the screen shows them.
struct SkyFigures {
  std::string above_mask;
  std::string pdop;
  bool unhealthy_used = false;
  bool unhealthy_left_out = false;
};

SkyFigures sky_figures(const e2e::PtyProcess& p) {
  return {figure_after(p, "Above mask:"), figure_after(p, "PDOP"),
          on_screen(p, "Unhealthy, used: 10"), on_screen(p, "Unhealthy, not used: 10")};
}

// Key 3 from the menu with every prompt's default, to its summary page.
::testing::AssertionResult plan_summary(e2e::PtyProcess& p) {
  ::testing::AssertionResult shown = e2e::key3_at_mask_prompt(p);
  const size_t from = p.mark();
  if (shown) shown = e2e::key3_mask_and_window(p, "");
  if (shown) shown = p.wait_for_output(kPlanFirstPage, e2e::default_timeout(), from);
  if (shown) shown = e2e::press(p, " ", kPlanSummaryPage);
  if (shown) shown = p.wait_for_idle(Millis{100});
  return shown;
}

// The PLAN.CSV rows of the run whose title line is the `run`th (0 first).
std::vector<std::string> plan_run_rows(const std::string& csv, int run, std::string* title) {
  std::vector<std::string> rows;
  int seen = -1;
  for (const std::string& line : e2e::lines_of(csv)) {
    if (line.rfind("Visibility and DOP plan for ", 0) == 0) {
      ++seen;
      if (seen == run) *title = line;
      continue;
    }
    if (seen == run && line.rfind("Date,", 0) != 0) rows.push_back(line);
  }
  return rows;
}

bool lists_prn_10(const std::string& row) {
  const std::string prns = " " + row.substr(row.rfind(',') + 1) + " ";
  return prns.find(" 10 ") != std::string::npos;
}

TEST(HealthE2e, KeyUTakesTheUnhealthySatelliteInForKeys2And3AndOutAgain) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options;
  options.fake_time = kNightOfTheExampleDay;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_output(kMenuLast)) << p.dump();

  // Left out: named beside the plot as not used.
  ASSERT_TRUE(e2e::press(p, "2", kUseKeys)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const SkyFigures without = sky_figures(p);
  EXPECT_TRUE(without.unhealthy_left_out) << p.dump();
  EXPECT_FALSE(without.unhealthy_used);

  // `u`: used, one more satellite above the mask and a different DOP.
  ASSERT_TRUE(e2e::press(p, "u", kDropKeys)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const SkyFigures with = sky_figures(p);
  EXPECT_TRUE(with.unhealthy_used) << p.dump();
  EXPECT_FALSE(with.unhealthy_left_out);
  ASSERT_FALSE(without.above_mask.empty()) << p.dump();
  EXPECT_EQ(std::stoi(with.above_mask), std::stoi(without.above_mask) + 1) << p.dump();
  EXPECT_NE(with.pdop, without.pdop) << p.dump();

  // Key 3 with key 2's choice: the summary says so, and the plan uses PRN 10.
  ASSERT_TRUE(e2e::press(p, "x", kMenuLast)) << p.dump();
  ASSERT_TRUE(plan_summary(p)) << p.dump();
  EXPECT_TRUE(on_screen(p, "Unhealthy in the almanac, used: PRN 10")) << p.dump();
  ASSERT_TRUE(e2e::press(p, "\x1b", kMenuLast)) << p.dump();

  // A second `u` leaves it out again, for key 3 too.
  ASSERT_TRUE(e2e::press(p, "2", kDropKeys)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "u", kUseKeys)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  EXPECT_TRUE(sky_figures(p).unhealthy_left_out) << p.dump();
  ASSERT_TRUE(e2e::press(p, "x", kMenuLast)) << p.dump();
  ASSERT_TRUE(plan_summary(p)) << p.dump();
  EXPECT_TRUE(on_screen(p, "Unhealthy in the almanac, not used: PRN 10")) << p.dump();
  ASSERT_TRUE(e2e::press(p, "\x1b", kMenuLast)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));

  // PLAN.CSV: the first run names unhealthy SV's as used and lists PRN 10 in
  // its first rows (the small hours), the second does neither.
  const std::optional<std::string> csv = dir.read_file("PLAN.CSV");
  ASSERT_TRUE(csv.has_value());
  std::string first_title;
  std::string second_title;
  const std::vector<std::string> first = plan_run_rows(*csv, 0, &first_title);
  const std::vector<std::string> second = plan_run_rows(*csv, 1, &second_title);
  ASSERT_FALSE(first.empty()) << *csv;
  ASSERT_EQ(first.size(), second.size()) << *csv;
  EXPECT_EQ(first_title.substr(first_title.size() - 21), ", unhealthy SV's used");
  EXPECT_EQ(second_title.find("unhealthy"), std::string::npos) << second_title;
  EXPECT_TRUE(lists_prn_10(first[0])) << first[0];
  for (const std::string& row : second) EXPECT_FALSE(lists_prn_10(row)) << row;
}

}  // namespace
