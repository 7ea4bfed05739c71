// The shell turns what the readers and reports give back into the program's
// screens and exit codes: the fatal-error screen with its key wait, the red
// corrupted-almanac message, the report-file message; the readers' notes
// come first, as they were written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/session.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "shell/fatal_error.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

// The screen fatal_error leaves for a message.
std::string fatal_screen(const std::string& message) {
  return "\f\a\r\n\r\nFatal Error Detected\r\n\r\n" + message + "\n\r\nPress any Key to Quit\r\n";
}

// Runs `body`, which must end the program: its exit code, -1 when it returned.
template <typename Body>
int exit_code_of(Body body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

class ShellFailureTest : public WorkFolderTest {};

TEST_F(ShellFailureTest, EachKindHasItsScreenAndExitCodeOne) {
  const struct {
    FailureKind kind;
    std::string message;
    std::string screen;
    bool waits_for_a_key;
  } cases[] = {
      {FailureKind::fatal_error, "\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n",
       fatal_screen("\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n"), true},
      // A message is never a format: "%d" stays as it is.
      {FailureKind::fatal_error, "100% sure %d", fatal_screen("100% sure %d"), true},
      {FailureKind::corrupted_almanac,
       "Could not find <:> with <week> in ALMANAC FILE\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n",
       "\aCould not find <:> with <week> in ALMANAC FILE\r\nPerhaps the ALMANAC File is corrupted "
       "!!\r\n\r\n",
       false},
      {FailureKind::report_file, "\nCould not write SUMM_LLA.CSV, aborting program",
       "\a\nCould not write SUMM_LLA.CSV, aborting program", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    scripted_reset();
    scripted_push_key('a');     // typed before the screen: never answers it
    scripted_push_key('b', 1);  // the key pressed once the prompt is shown
    const Failure failure = make_failure(c.kind, "X", c.message);
    EXPECT_EQ(exit_code_of([&] { end_with_failure(failure); }), 1);
    EXPECT_EQ(scripted_take_output(), c.screen);
    EXPECT_EQ(scripted_colour(), kColourWhite);
    // The fatal screen drops 'a' and waits for 'b'; the others wait for nothing.
    EXPECT_EQ(read_key(), c.waits_for_a_key ? kKeyEscape : 'a');
  }
}

TEST_F(ShellFailureTest, NoFailureGoesOn) {
  stop_on_failure(Failure{});
  EXPECT_EQ(scripted_take_output(), "");
}

// Start-up with each bad input: the reader's notes, then the screen, as the
// program has always shown them.
TEST_F(ShellFailureTest, StartUpShowsTheNotesThenTheScreen) {
  const std::string good_site = "roof\n1\n2\n3\n0\n18\n";
  const std::string record =
      "ID: 4\nHealth: 0\nEccentricity: 0.01\nTime of Applicability(s): 147456\n"
      "Orbital Inclination(rad): 0.96\nRate of Right Ascen(r/s): -7.7e-9\nSQRT(A)  (m 1/2): 5153.6\n"
      "Right Ascen at Week(rad): 0.49\nArgument of Perigee(rad): 0.1\nMean Anom(rad): 0.3\n"
      "Af0(s): 0\nAf1(s/s): 0\nweek: 331\n";
  std::string without_colon = record;
  without_colon.replace(without_colon.find("Mean Anom(rad):"), 15, "Mean Anom(rad) ");
  const std::string end_note =
      "\r\nEnd of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s).\n";
  const struct {
    const char* what;
    const char* almanac;  // nullptr: no file
    const char* site;
    std::string output;
  } cases[] = {
      {"no almanac", nullptr, good_site.c_str(),
       fatal_screen("\r\n< ALMANAC.TXT > File Not Found, Please see < _README_.TXT >\r\n")},
      {"not a YUMA file", "text\n", good_site.c_str(),
       "\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n" +
           fatal_screen("Suspect < ALMANAC.TXT > not a YUMA file !")},
      {"a record cut short", "ID: 4\nHealth: 0\n", good_site.c_str(),
       end_note + fatal_screen("\r\nNO < Eccentricity: > keyword found for PRN 4 ...")},
      {"a keyword without its colon", without_colon.c_str(), good_site.c_str(),
       "\aCould not find <:> with <Mean Anom> in ALMANAC FILE\r\nPerhaps the ALMANAC File is "
       "corrupted !!\r\n\r\n"},
      {"no site", record.c_str(), nullptr,
       " translates to week 2379\n" + end_note +
           fatal_screen("\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n")},
      {"a site with GPS-UTC 0", record.c_str(), "roof\n1\n2\n3\n0\n0\n",
       " translates to week 2379\n" + end_note +
           fatal_screen("\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted_reset();
    std::filesystem::remove("ALMANAC.TXT");
    std::filesystem::remove("SITE.TXT");
    if (c.almanac != nullptr) write_text("ALMANAC.TXT", c.almanac);
    if (c.site != nullptr) write_text("SITE.TXT", c.site);
    EXPECT_EQ(exit_code_of([] { start_up(); }), 1);
    EXPECT_EQ(scripted_take_output(), c.output);
  }
}

TEST_F(ShellFailureTest, GoodInputsLoadWithTheirNotes) {
  write_text("ALMANAC.TXT",
             "ID: 4\nHealth: 0\nEccentricity: 0\nTime of App: 0\nOrbital Incl: 0\n"
             "Rate of Right: 0\nSQRT(A): 5153\nRight Ascen at: 0\nArgument of Perig: 0\n"
             "Mean Anom: 0\nAf0(s): 0\nAf1(s/s): 0\nweek: 331\n");
  write_text("SITE.TXT", "roof\n1\n2\n3\n0\n18\n");
  Session session;
  EXPECT_EQ(exit_code_of([&session] { session = start_up(); }), -1);
  EXPECT_EQ(session.pc_year, 2025);  // the scripted clock's year
  EXPECT_EQ(scripted_take_output(),
            " translates to week 2379\n"
            "\r\nEnd of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s).\n");
  EXPECT_EQ(scripted_colour(), kColourWhite);  // the end-of-file note ends in white
}

// Keys 8 and 9 without sp3.txt: the report's title, then the fatal screen.
TEST_F(ShellFailureTest, ReportKeysEndOnTheFatalScreenWhenSp3IsMissing) {
  write_text("ALMANAC.TXT",
             "ID: 4\nHealth: 0\nEccentricity: 0\nTime of App: 0\nOrbital Incl: 0\n"
             "Rate of Right: 0\nSQRT(A): 5153\nRight Ascen at: 0\nArgument of Perig: 0\n"
             "Mean Anom: 0\nAf0(s): 0\nAf1(s/s): 0\nweek: 331\n");
  write_text("SITE.TXT", "roof\n1\n2\n3\n0\n18\n");
  const std::string missing =
      fatal_screen("\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  const struct {
    int key;
    std::string title;
    // clang-format off
  } cases[] = {
      {'8', "\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n"},
      {'9', "\n   Write to file XYZ diff (SP3 - Almanac) for individual SV\n\n"
            "\nData will be appended to the file DIFF_XYZ.CSV"
            "\n\nThis file uses \"commas\" as field separators, and so it can be"
            "\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    scripted_reset();
    Session session;
    ASSERT_EQ(exit_code_of([&session] { session = start_up(); }), -1);
    scripted_take_output();
    scripted_push_key(c.key, 1);  // pressed once the menu is drawn
    scripted_push_key('x', 2);    // later still: the report's key test finds none waiting
    EXPECT_EQ(exit_code_of([&session] { main_menu_pass(&session); }), 1);
    const std::string output = scripted_take_output();
    const size_t title = output.rfind("\f" + c.title);
    ASSERT_NE(title, std::string::npos) << output;
    EXPECT_EQ(output.substr(title), "\f" + c.title + missing);
  }
}

}  // namespace
