// The screens against the scripted platform where the terminal has a say: a
// key ends the live display at once, redraw events (a resize, a continue
// after a stop) draw the current screen again, the live table keeps to the
// window's rows, and the note when the PC clock's UTC offset differs from
// SITE.TXT's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/notes.h"
#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "screens/almanac_listing.h"
#include "screens/realtime_display.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/scripted_platform.h"
#include "support/screen_output.h"

namespace {

const std::string kExampleDir = GPSALM_EXAMPLES_DIR;

// The example almanac (31 satellites, December 2026) at Wettzell, with
// SITE.TXT's hours `hours`.
class ScreensTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_reset();
    session_.pc_year = 2026;
    TextFile* file = open_text_file((kExampleDir + "/ALMANAC.TXT").c_str(), "r");
    ASSERT_NE(file, nullptr);
    const AlmanacReading reading = read_almanac(file, session_.pc_year, console_note_sink());
    close_text_file(file);
    ASSERT_FALSE(failed(reading.failure)) << reading.failure.message;
    session_.almanac = reading.table;
    set_hours(0.0);
    scripted_set_clock({2026, 12, 24, 12, 0, 0});
    scripted_take_output();
  }

  void set_hours(double hours) {
    SiteConfig& site = session_.site;
    site = SiteConfig{};
    std::snprintf(site.name, sizeof site.name, "Wettzell");
    site.position = GeodeticPosition{12.8789, 49.1442, 666.0};
    site.local_to_utc_hours = hours;
    site.local_to_utc_seconds = static_cast<int32_t>(hours * 3600.0);
    site.gps_utc_seconds = 18;
    site.ecef = geodetic_to_ecef(site.position);
  }

  // The lines of one refresh at the test's instant.
  std::vector<std::string> refresh_lines() const {
    scripted_take_output();
    read_clock();  // the clock's UTC offset goes with its reading
    EXPECT_TRUE(draw_realtime_refresh(session_, calendar_seconds(2026, 12, 24, 12, 0, 0)));
    const std::vector<std::string> frames = split_frames(scripted_take_output());
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? std::vector<std::string>{} : split_lines(frames[0]);
  }

  Session session_;
};

// ---------------------------------------------------------------- a key at once

struct DisplayKeyCase {
  const char* name;
  int sleeps_before_key;
  bool during_wait;  // typed in the middle of a second, not with its start
  int refreshes;
};

TEST_F(ScreensTerminalTest, AKeyEndsTheLiveDisplayAtOnce) {
  const DisplayKeyCase cases[] = {
      {"typed during the first second", 0, true, 1},
      {"typed during the third second", 2, true, 3},
      // A key that comes with a second's start is seen after that refresh.
      {"typed as the second second starts", 1, false, 2},
  };
  for (const DisplayKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_reset();
    scripted_set_clock({2026, 12, 24, 12, 0, 0});
    if (c.during_wait) {
      scripted_push_key_during_wait('x', c.sleeps_before_key);
    } else {
      scripted_push_key('x', c.sleeps_before_key);
    }
    scripted_push_key_during_wait('7', c.sleeps_before_key + 1);  // left for the menu
    run_realtime_display(session_);
    EXPECT_EQ(static_cast<int>(split_frames(scripted_take_output()).size()), c.refreshes);
    // No second went by between the key and the end of the screen.
    EXPECT_EQ(scripted_sleep_count(), c.refreshes - 1);
    EXPECT_EQ(read_key(), '7');
  }
}

// ---------------------------------------------------------------- redraws

TEST_F(ScreensTerminalTest, ARedrawDrawsTheSameSecondAgainAtOnce) {
  scripted_push_redraw(0, true);
  scripted_push_key_during_wait('x', 1);
  run_realtime_display(session_);
  const std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(split_lines(frames[0]).at(2), "PC Local Time = Thu Dec 24 12:00:00 2026");
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(split_lines(frames[2]).at(2), "PC Local Time = Thu Dec 24 12:00:01 2026");
}

TEST_F(ScreensTerminalTest, ARedrawInTheListingShowsTheRecordAndItsPromptAgain) {
  scripted_push_key('n', 1);
  scripted_push_redraw(2, false);
  scripted_push_key(kKeyEscape, 3);
  almanac_listing(session_.almanac);
  const std::string out = scripted_take_output();
  // Record 1, the key, record 2, the redraw: the screen cleared and record 2
  // with its prompt again, then ESC.
  const std::vector<std::string> screens = split_frames(out);
  ASSERT_EQ(screens.size(), 2u) << out;
  EXPECT_EQ(count_of(screens[0], "SatId\t"), 2);
  EXPECT_EQ(screens[1].rfind("SatId\t02\n", 0), 0u) << screens[1];
  EXPECT_EQ(count_of(screens[1], "SatId\t"), 1);
  EXPECT_EQ(count_of(screens[1], "ESC for Menu, any key for next Satellite\r"), 1);
}

TEST_F(ScreensTerminalTest, ARedrawAtTheMenuDrawsItWhole) {
  scripted_push_redraw(1, false);
  scripted_push_key(kKeyEscape, 2);
  EXPECT_TRUE(main_menu_pass(&session_));  // the redraw: drawn again, like any other key
  EXPECT_FALSE(main_menu_pass(&session_));
  const std::vector<std::string> screens = split_frames(scripted_take_output());
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], screens[1]);
  EXPECT_NE(screens[0].find("Converts GPS YUMA almanac"), std::string::npos);
}

// A redraw is no key: the screens that wait for any key do not take it.
TEST_F(ScreensTerminalTest, ARedrawIsNotAKey) {
  scripted_push_redraw(0, false);
  scripted_push_key('a', 1);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(read_key(), 'a');
}

// ---------------------------------------------------------------- the window's rows

// The example's PRN 10 is unhealthy: its line below the count takes a row
// of the window as the clock note does, the rows giving way.
TEST_F(ScreensTerminalTest, TheLiveTableKeepsItsHeaderAndTheRowsThatFit) {
  const std::vector<std::string> all = refresh_lines();
  const std::string unhealthy = "Unhealthy in the almanac: PRN 10";
  ASSERT_EQ(all.back(), unhealthy);
  const int listed = static_cast<int>(all.size()) - 8;
  ASSERT_GE(listed, 8) << "the test needs a sky with several satellites";
  const std::string count = "  " + std::to_string(listed) + " SV's";
  ASSERT_NE(all[all.size() - 2].find(count), std::string::npos);

  struct RowsCase {
    int window_rows;
    int rows_shown;  // the "... and N more" line follows when fewer than listed
  };
  const RowsCase cases[] = {
      {0, listed},               // size unknown: every row
      {7 + listed + 1, listed},  // exactly fits: the unhealthy line on the last row
      {7 + listed, listed - 2},
      {15, 6},
      {9, 0},  // room for the line of what is left out only
      {5, 0},  // too small even for the header: no rows, the header stays whole
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.window_rows);
    scripted_set_console_size(c.window_rows, 80);
    const std::vector<std::string> lines = refresh_lines();
    ASSERT_GE(lines.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[i], all[i]);
    // A row is 53 characters; the count may follow it.
    for (int i = 0; i < c.rows_shown; ++i) {
      EXPECT_EQ(lines[7 + i].substr(0, 53), all[7 + i].substr(0, 53));
    }
    EXPECT_EQ(lines.back(), unhealthy);
    if (c.rows_shown == listed) {
      EXPECT_EQ(lines, all);
    } else {
      ASSERT_EQ(static_cast<int>(lines.size()), 7 + c.rows_shown + 2);
      EXPECT_EQ(lines[lines.size() - 2],
                "... and " + std::to_string(listed - c.rows_shown) + " more" + count);
    }
  }
}

// ---------------------------------------------------------------- the clock's offset

struct OffsetCase {
  const char* name;
  bool known;
  int32_t clock_offset;  // seconds east of UTC
  double site_hours;
  const char* note;  // nullptr: none
};

const OffsetCase kOffsetCases[] = {
    {"not known", false, 0, 0.0, nullptr},
    {"agreeing", true, 0, 0.0, nullptr},
    {"summer time in Central Europe", true, 7200, 1.0,
     "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00"},
    {"winter time, site set for summer", true, 3600, 2.0,
     "Note: the PC clock is now UTC+1.00, SITE.TXT says +2.00"},
    {"US Eastern daylight time", true, -4 * 3600, -5.0,
     "Note: the PC clock is now UTC-4.00, SITE.TXT says -5.00"},
    {"India, agreeing", true, 19800, 5.5, nullptr},
    {"a third of an hour, agreeing to the minute", true, 1200, 0.3333, nullptr},
    {"Nepal against India", true, 20700, 5.5,
     "Note: the PC clock is now UTC+5.75, SITE.TXT says +5.50"},
};

TEST_F(ScreensTerminalTest, TheNoteShowsBelowTheLiveTableWhenTheOffsetsDiffer) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.name);
    scripted_reset();
    scripted_set_clock({2026, 12, 24, 12, 0, 0});
    if (c.known) scripted_set_utc_offset(c.clock_offset);
    set_hours(c.site_hours);
    std::vector<std::string> lines = refresh_lines();
    ASSERT_GE(lines.size(), 8u);
    // The count, the line of the example's unhealthy PRN 10 when it is
    // listed, then the note.
    const bool prn_10_listed =
        std::any_of(lines.begin() + 7, lines.end(),
                    [](const std::string& l) { return l.rfind("10    ", 0) == 0; });
    if (c.note != nullptr) {
      EXPECT_EQ(lines.back(), c.note);
      lines.pop_back();
    }
    if (prn_10_listed) {
      EXPECT_EQ(lines.back(), "Unhealthy in the almanac: PRN 10");
      lines.pop_back();
    }
    EXPECT_NE(lines.back().find(" SV's"), std::string::npos) << lines.back();
  }
}

TEST_F(ScreensTerminalTest, TheNoteTakesARowOfTheWindow) {
  scripted_set_utc_offset(7200);
  set_hours(1.0);
  scripted_set_console_size(15, 80);
  const std::vector<std::string> lines = refresh_lines();
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[13].rfind("... and ", 0), 0u) << lines[13];
  EXPECT_EQ(lines[14], "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00");
  // With the example's unhealthy PRN 10 listed, its line takes a row too.
  set_hours(0.0);
  scripted_set_utc_offset(3600);
  const std::vector<std::string> both = refresh_lines();
  ASSERT_EQ(both.size(), 15u);
  EXPECT_EQ(both[12].rfind("... and ", 0), 0u) << both[12];
  EXPECT_EQ(both[13], "Unhealthy in the almanac: PRN 10");
  EXPECT_EQ(both[14], "Note: the PC clock is now UTC+1.00, SITE.TXT says +0.00");
}

TEST_F(ScreensTerminalTest, TheNoteShowsBelowTheMenuLines) {
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(c.name);
    scripted_reset();
    if (c.known) scripted_set_utc_offset(c.clock_offset);
    set_hours(c.site_hours);
    scripted_push_key(kKeyEscape, 1);
    EXPECT_FALSE(main_menu_pass(&session_));
    const std::string screen = scripted_take_output();
    const std::string last_menu_line =
        "  9 = Write to file XYZ diff (SP3 - Almanac) for individual SV\n";
    ASSERT_NE(screen.find(last_menu_line), std::string::npos);
    const std::string after = screen.substr(screen.find(last_menu_line) + last_menu_line.size());
    EXPECT_EQ(after, c.note != nullptr ? c.note : "");
  }
}

}  // namespace
