// Key 3's start, hours and window prompts on the scripted platform: the
// answers each takes and refuses, a typed start across midnight, a month's
// and a year's end and a daylight-saving change of the PC clock, the plan's
// length, and the window prompt's default and range.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/session.h"
#include "orbit/calendar.h"
#include "platform/text_file.h"
#include "screens/plan_screen.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

using sky_test::split_lines;

TEST(PlanStartAnswer, TakesADateAndTimeOrNothing) {
  const struct {
    const char* answer;
    bool taken;
    bool typed;
    int64_t clock;
  } cases[] = {
      {"", true, false, 0},
      {"   ", true, false, 0},
      {"2026-12-24 08:00", true, true, calendar_seconds(2026, 12, 24, 8, 0, 0)},
      {" 2026-12-31 23:59\t", true, true, calendar_seconds(2026, 12, 31, 23, 59, 0)},
      {"2028-02-29 00:00", true, true, calendar_seconds(2028, 2, 29, 0, 0, 0)},
      {"1999-01-01 00:00", true, true, calendar_seconds(1999, 1, 1, 0, 0, 0)},
      {"2036-12-31 23:59", true, true, calendar_seconds(2036, 12, 31, 23, 59, 0)},
      {"2027-02-29 00:00", false, false, 0},  // not a leap year
      {"2026-13-01 00:00", false, false, 0},
      {"2026-04-31 12:00", false, false, 0},
      {"2026-12-24 24:00", false, false, 0},
      {"2026-12-24 12:60", false, false, 0},
      {"2026-12-24 12:00:00", false, false, 0},  // seconds are not asked for
      {"2026-12-24", false, false, 0},
      {"2026-12-24T12:00", false, false, 0},
      {"26-12-24 12:00", false, false, 0},
      {"2026-12-24  12:00", false, false, 0},
      {"1998-12-31 23:59", false, false, 0},
      {"2037-01-01 00:00", false, false, 0},
      {"now", false, false, 0},
      {"2026-1a-24 12:00", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    StartAnswer start{true, -1};
    EXPECT_EQ(parse_start_answer(c.answer, &start), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(start.typed, c.typed);
    if (c.typed) {
      EXPECT_EQ(start.clock, c.clock);
    }
  }
}

TEST(PlanWholeAnswer, TakesWholeNumbersInTheirRange) {
  const struct {
    const char* answer;
    int value;
  } cases[] = {{"", 24},    {" ", 24},  {"1", 1},   {"168", 168}, {"0168", 168}, {"0", -1},
               {"169", -1}, {"-1", -1}, {"+5", -1}, {"2.5", -1},  {"1e2", -1},   {"two", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(parse_whole_answer(c.answer, 24, 1, 168), c.value) << c.answer;
  }
}

// The example almanac at Wettzell, the PC clock on the example day.
class PlanPromptsTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string almanac = std::string(GPSALM_EXAMPLES_DIR) + "/ALMANAC.TXT";
    ASSERT_TRUE(sky_test::load_almanac(&session_, almanac, 2026));
    sky_test::set_site(&session_, 12.8789, 49.1442, 666.0, 0.0, 18);
    scripted_set_clock({2026, 12, 24, 12, 0, 0});
  }
  void TearDown() override {
    close_all_files();
    WorkFolderTest::TearDown();
  }

  // PLAN.CSV's block for a plan from `start` of `steps` steps with the mask 10.
  std::string block_of(int64_t start, int steps) const {
    VisibilityPlan plan;
    EXPECT_TRUE(compute_visibility_plan(session_.almanac, session_.site, start, kDefaultMaskDegrees,
                                        steps, &plan));
    std::string block = plan_title_line(plan, session_.almanac, session_.site);
    for (const std::string& line : plan_csv_lines(plan)) block += line;
    return block;
  }

  Session session_;
};

const std::string kStart = "Start (YYYY-MM-DD HH:MM, Enter = now) > ";
const std::string kStartRetry =
    "\a\nNot a date and time written YYYY-MM-DD HH:MM, please try again\n";
const std::string kHours = "Hours [24] > ";
const std::string kHoursRetry = "\a\nNot a whole number from 1 to 168, please try again\n";
const std::string kMask = "Elevation mask in degrees [10] > ";

// A typed start, refused answers asked again: the plan runs from that PC-
// clock time, across midnight, the month's and the year's end, for the
// hours asked, ten minutes a step.
TEST_F(PlanPromptsTest, ATypedStartAndHoursAcrossTheYearsEnd) {
  for (const char* answer : {"2026-12-32 23:30", "tomorrow", "2026-12-31 23:30"}) {
    scripted_push_answer(answer);
  }
  for (const char* answer : {"0", "169", "3h", "3"}) scripted_push_answer(answer);
  scripted_push_answer("");  // the mask
  scripted_push_answer("");  // the window
  scripted_push_key('k', 1);
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::string output = scripted_take_output();
  const size_t asked = output.find(kStart);
  ASSERT_NE(asked, std::string::npos) << output;
  const std::string prompts = kStart + kStartRetry + kStart + kStartRetry + kStart + kHours +
                              kHoursRetry + kHours + kHoursRetry + kHours + kHoursRetry + kHours +
                              kMask + "Window hours [2] > ";
  EXPECT_EQ(output.substr(asked, prompts.size()), prompts);
  const std::string file = read_text("PLAN.CSV");
  EXPECT_EQ(file, block_of(calendar_seconds(2026, 12, 31, 23, 30, 0), 18));
  std::vector<std::string> lines = split_lines(file);
  ASSERT_EQ(lines.back(), "");  // after the last line feed
  lines.pop_back();
  ASSERT_EQ(lines.size(), 2u + 18u);
  EXPECT_EQ(lines[2].substr(0, 20), "2026-12-31 23:30:00,");
  EXPECT_EQ(lines[5].substr(0, 20), "2027-01-01 00:00:00,");
  EXPECT_EQ(lines.back().substr(0, 20), "2027-01-01 02:20:00,");
}

// The window prompt: its default is 2 hours, capped at the plan's hours
// less one; it takes 1 to that, asks again on more; a plan of one hour has
// no window and no prompt for it.
TEST_F(PlanPromptsTest, TheWindowPromptFitsThePlansHours) {
  const struct {
    const char* hours;
    std::vector<std::string> windows;  // typed at the window prompt
    std::string asked;                 // the window prompts and refusals shown
    // clang-format off
  } cases[] = {
      {"", {"24", "0", "23"},
       "Window hours [2] > \a\nNot a whole number from 1 to 23, please try again\n"
       "Window hours [2] > \a\nNot a whole number from 1 to 23, please try again\n"
       "Window hours [2] > "},
      {"3", {""}, "Window hours [2] > "},
      {"2", {"2", ""}, "Window hours [1] > \a\nNot a whole number from 1 to 1, please try again\n"
                       "Window hours [1] > "},
      {"1", {}, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("hours \"") + c.hours + "\"");
    scripted_reset();
    scripted_set_clock({2026, 12, 24, 12, 0, 0});
    std::filesystem::remove("PLAN.CSV");
    scripted_push_answer("");
    scripted_push_answer(c.hours);
    scripted_push_answer("");
    for (const std::string& window : c.windows) scripted_push_answer(window);
    EXPECT_FALSE(failed(run_visibility_plan(session_)));
    const std::string output = scripted_take_output();
    const size_t mask = output.find(kMask);
    ASSERT_NE(mask, std::string::npos) << output;
    const std::string after = output.substr(mask + kMask.size());
    EXPECT_EQ(after.substr(0, c.asked.size()), c.asked);
    EXPECT_EQ(after.find("Window hours", c.asked.size()), std::string::npos) << after;
    const int hours = *c.hours == '\0' ? 24 : std::stoi(c.hours);
    EXPECT_EQ(read_text("PLAN.CSV"), block_of(calendar_seconds(2026, 12, 24, 12, 0, 0), 6 * hours));
  }
}

// SITE.TXT on Central European winter time (+1.00), the PC clock changing
// to summer time at 01:00 UTC on 2026-03-29: a start typed for that
// midnight runs every ten minutes in SITE.TXT's offset (02:00 to 02:50, which
// the wall clock skips, among them), and the chart says when the clock
// changed.
TEST_F(PlanPromptsTest, ATypedStartAcrossADaylightSavingChange) {
  sky_test::set_site(&session_, 12.8789, 49.1442, 666.0, 1.0, 18);
  scripted_set_utc_offset(3600);
  scripted_set_utc_offset_change(calendar_seconds(2026, 3, 29, 1, 0, 0), 7200);
  scripted_push_answer("2026-03-29 00:00");
  scripted_push_answer("6");
  scripted_push_answer("");
  scripted_push_answer("");
  scripted_push_key('k', 1);  // to the summary's page, where the notes stand
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  const std::string output = scripted_take_output();
  const int64_t start = calendar_seconds(2026, 3, 29, 0, 0, 0);
  const std::string file = read_text("PLAN.CSV");
  EXPECT_EQ(file, block_of(start, 36));
  EXPECT_NE(file.find("\n2026-03-29 02:00:00,"), std::string::npos);
  EXPECT_NE(file.find("\n2026-03-29 02:50:00,"), std::string::npos);
  EXPECT_NE(output.find("Note: PC clock UTC+2.00 from 2026-03-29 02:00:00; plan keeps SITE.TXT's "
                        "+1.00"),
            std::string::npos)
      << output;
  // A start after the change: the PC clock is then on +2.00, SITE.TXT says
  // +1.00, and the chart says so as `gpsalm plan --at` does.
  scripted_reset();
  scripted_set_clock({2026, 3, 28, 12, 0, 0});
  scripted_set_utc_offset(3600);
  scripted_set_utc_offset_change(calendar_seconds(2026, 3, 29, 1, 0, 0), 7200);
  for (const char* answer : {"2026-03-30 08:00", "2", "", ""}) scripted_push_answer(answer);
  scripted_push_key('k', 1);
  EXPECT_FALSE(failed(run_visibility_plan(session_)));
  EXPECT_NE(scripted_take_output().find("Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00"),
            std::string::npos);
}

}  // namespace
