// The main screen's warning block: one line per finding, file text made safe
// and cut, the block cut to the rows free with "... and K more", the bell once
// at start-up, the block on every drawing of the main screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "compressed_form.h"
#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "shell/main_menu.h"
#include "shell/start_warnings.h"
#include "shell/startup.h"
#include "support/scripted_platform.h"
#include "support/reader_support.h"
#include "support/work_folder.h"

namespace {

// Reads `text` as SITE.TXT into the session's site and its findings.
void load_site(Session* session, const std::string& text) {
  SiteReading reading = read_site_text(text);
  ASSERT_FALSE(failed(reading.failure)) << reading.failure.message;
  session->site = reading.site;
  session->site_findings = reading.findings;
}

TEST(StartWarnings, OneLinePerFindingNamingTheFileTheValueAndTheFinding) {
  Session session;  // no almanac
  load_site(&session, "n\nabc\n1000\n666,0\n1e20\n-300\n");
  EXPECT_EQ(start_warning_lines(session),
            (std::vector<std::string>{
                "SITE.TXT line 2, LON \"abc\": no number, 0 used",
                "SITE.TXT line 3, LAT 1000: beyond +-90 degrees",
                "SITE.TXT line 4, ALT \"666,0\": read as 666, the comma ends the number",
                "SITE.TXT line 5, UTC to Local Time 1e20: beyond +-24 hours",
                "SITE.TXT line 6, GPS-UTC -300: beyond +-100 s",
            }));
  load_site(&session, std::string(300, 'x') + "\n1\n2\n3\n18\n");
  EXPECT_EQ(start_warning_lines(session),
            (std::vector<std::string>{
                "SITE.TXT line 1 over 189 characters: LON and later values moved",
            }));
}

TEST(StartWarnings, FileTextIsMadeSafeAndCut) {
  Session session;  // no almanac
  load_site(&session, "n\n\x1b[2J\x1b]0;t\x07\n" + std::string(30, 'y') + "\n" +
                          std::string(40, '9') + "\n0\n18\n");
  const std::vector<std::string> lines = start_warning_lines(session);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "SITE.TXT line 2, LON \"?[2J?]0;t?\": no number, 0 used");
  EXPECT_EQ(lines[1],
            "SITE.TXT line 3, LAT \"" + std::string(17, 'y') + "...\": no number, 0 used");
  EXPECT_EQ(lines[2],
            "SITE.TXT line 4, ALT " + std::string(13, '9') + "...: beyond -12 km..100,000 km");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

TEST(StartWarnings, AlmanacFieldsNamedByPrnAfterTheSite) {
  Session session;
  load_site(&session, "n\n1\n2\n3\n0\n18\n");
  AlmanacRecord records[3] = {fixtures::prn01_week2379_moved(4, 0.1),
                              fixtures::prn01_week2379_moved(9, 0.1),
                              fixtures::prn01_week2379_moved(17, 0.1)};
  records[0].eccentricity = 1.5;
  records[0].mean_anomaly = std::numeric_limits<double>::quiet_NaN();
  records[2].sqrt_a = -1e308;
  records[2].toa = -std::numeric_limits<double>::infinity();
  session.almanac_as_read = almanac_table_of(records, 3);
  EXPECT_EQ(start_warning_lines(session), (std::vector<std::string>{
                                              "ALMANAC.TXT PRN 4, Eccentricity 1.5: outside [0, 1)",
                                              "ALMANAC.TXT PRN 4, Mean Anom nan: not a number",
                                              "ALMANAC.TXT PRN 17, Time of App -inf: infinite",
                                              "ALMANAC.TXT PRN 17, SQRT(A) -1e+308: not above 0",
                                          }));
  load_site(&session, "n\nabc\n2\n3\n0\n18\n");
  EXPECT_EQ(start_warning_lines(session).front(),
            "SITE.TXT line 2, LON \"abc\": no number, 0 used");
  EXPECT_EQ(start_warning_lines(session).size(), 5u);
}

// Reads `text` as ALMANAC.TXT into the session's table and its findings.
void load_almanac(Session* session, const std::string& text) {
  AlmanacRun run = read_almanac_text(text, 2025);
  ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
  keep_almanac_reading(run.reading, session);
}

// A YUMA record of PRN `id` whose fields all hold numbers, or the given texts.
std::string yuma(const std::string& id, const std::string& eccentricity = "0.01",
                 const std::string& toa = "147456", const std::string& sqrt_a = "5153.6",
                 const std::string& af1 = "0", const std::string& week = "331") {
  return "ID: " + id + "\nHealth: 0\nEccentricity: " + eccentricity + "\nTime of App: " + toa +
         "\nOrbital Incl: 0.96\nRate of Right: 0\nSQRT(A): " + sqrt_a +
         "\nRight Ascen at: 0\nArgument of Perig: 0\nMean Anom: 0\nAf0(s): 0\nAf1(s/s): " + af1 +
         "\nweek: " + week + "\n\n";
}

TEST(StartWarnings, AlmanacFieldsWithoutANumberInTheOrderOfTheFields) {
  Session session;
  load_site(&session, "n\n1\n2\n3\n0\n18\n");
  load_almanac(&session, yuma("4", "  nan ", "1e999", "inf", "\x1b[2J" + std::string(30, 'y')) +
                             yuma("5") + yuma("abc", "1.5", "0", "-1", "0", "") +
                             yuma("6", "1.5", "0", "-1", "0", ""));
  EXPECT_EQ(
      start_warning_lines(session),
      (std::vector<std::string>{
          "ALMANAC.TXT PRN 4, Eccentricity \"nan\": no number, 0 used",
          "ALMANAC.TXT PRN 4, Time of App inf: infinite",
          // SQRT(A) is 0 after "inf": named once, as the field without a number.
          "ALMANAC.TXT PRN 4, SQRT(A) \"inf\": no number, 0 used",
          "ALMANAC.TXT PRN 4, Af1(s/s) \"?[2J" + std::string(13, 'y') + "...\": no number, 0 used",
          // A record without a PRN is not used: its one line names it by its place.
          "ALMANAC.TXT record 3, ID \"abc\": not a PRN (1-32, 193-202), not used",
          "ALMANAC.TXT PRN 6, Eccentricity 1.5: outside [0, 1)",
          "ALMANAC.TXT PRN 6, SQRT(A) -1: not above 0",
          "ALMANAC.TXT PRN 6, week \"\": no number, 0 used",
      }));
  // The record stays as unusable as its values make it.
  EXPECT_STREQ(unusable_almanac_field(session.almanac.records[0]), "Time of App");
  load_almanac(&session, yuma("4", "0.01", "0", "inf"));
  EXPECT_EQ(session.almanac.records[0].sqrt_a, 0.0);
  EXPECT_STREQ(unusable_almanac_field(session.almanac.records[0]), "SQRT(A)");
  EXPECT_EQ(start_warning_lines(session),
            std::vector<std::string>{"ALMANAC.TXT PRN 4, SQRT(A) \"inf\": no number, 0 used"});
  load_almanac(&session, yuma("4"));
  EXPECT_TRUE(start_warning_lines(session).empty());
}

struct FitCase {
  int rows;
  int columns;
  std::vector<std::string> block;
};

TEST(StartWarnings, EachLineNamesItsFileAsTheSessionsInputsNameIt) {
  Session session;
  session.inputs.site = "my\tsite.txt";
  session.inputs.almanac = "current\x1b.al3";
  load_site(&session, "n\nabc\n2\n3\n0\n18\n");
  AlmanacRecord records[2] = {fixtures::prn01_week2379_moved(4, 0.1),
                              fixtures::prn01_week2379_moved(9, 0.1)};
  records[1].eccentricity = 1.5;
  session.almanac_as_read = almanac_table_of(records, 2);
  session.almanac_findings = {AlmanacFinding{0, 6, "abc"}};
  session.almanac_id_findings = {};
  session.almanac_file_findings = {
      SemFinding{SemFindingKind::record_cut_short, 0, 0, 31, "31"},
      SemFinding{SemFindingKind::record_cut_short, 0, 0, 0, "x\x1b"},
      SemFinding{SemFindingKind::count_differs, 32, 3, 0, ""},
  };
  EXPECT_EQ(start_warning_lines(session),
            (std::vector<std::string>{
                "my site.txt line 2, LON \"abc\": no number, 0 used",
                "current?.al3 PRN 4, SQRT(A) \"abc\": no number, 0 used",
                "current?.al3 PRN 9, Eccentricity 1.5: outside [0, 1)",
                "current?.al3 PRN 31: record cut short by the end of the file, not used",
                "current?.al3 PRN \"x?\": record cut short by the end of the file, not used",
                "current?.al3 line 1 says 32 records, the file holds 3",
            }));
  // The damage of each input, the site file's first, as its own lines.
  EXPECT_TRUE(input_damage_lines(session).empty());
  session.almanac_damage =
      make_failure(FailureKind::fatal_error, "current\x1b.al3", "ended early: xz data damaged");
  session.site_damage = make_failure(FailureKind::fatal_error, "s.gz", "ended early: gzip data");
  EXPECT_EQ(input_damage_lines(session),
            (std::vector<std::string>{"s.gz ended early: gzip data",
                                      "current?.al3 ended early: xz data damaged"}));
}

TEST(StartWarnings, TheBlockFitsTheRowsFree) {
  const std::vector<std::string> lines = {"one", "two", "three", "four"};
  const FitCase cases[] = {
      {kNoLimit, kNoLimit, {"", "one", "two", "three", "four"}},
      {9, kNoLimit, {"", "one", "two", "three", "four"}},
      {5, kNoLimit, {"", "one", "two", "three", "four"}},
      {4, kNoLimit, {"one", "two", "three", "four"}},  // no room for the empty line
      {3, kNoLimit, {"one", "two", "... and 2 more"}},
      {2, kNoLimit, {"one", "... and 3 more"}},
      {1, kNoLimit, {"... and 4 more"}},
      {0, kNoLimit, {}},
      {-3, kNoLimit, {}},
      {kNoLimit, 4, {"", "one", "two", "t...", "four"}},
      {2, 8, {"one", "... a..."}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fit_warning_block(lines, c.rows, c.columns), c.block)
        << "rows " << c.rows << " columns " << c.columns;
  }
  EXPECT_TRUE(fit_warning_block({}, kNoLimit, kNoLimit).empty());
  EXPECT_EQ(fit_warning_block({"only"}, 1, kNoLimit), std::vector<std::string>{"only"});
}

class StartWarningsShell : public WorkFolderTest {
 protected:
  static std::string almanac(const char* eccentricity) {
    return std::string("ID: 4\nHealth: 0\nEccentricity: ") + eccentricity +
           "\nTime of App: 0\nOrbital Incl: 0\nRate of Right: 0\nSQRT(A): 5153\n"
           "Right Ascen at: 0\nArgument of Perig: 0\nMean Anom: 0\nAf0(s): 0\nAf1(s/s): 0\n"
           "week: 331\n";
  }
};

TEST_F(StartWarningsShell, StartUpRingsOnceAndEveryMainScreenShowsTheBlockInRed) {
  write_text("ALMANAC.TXT", almanac("1.5"));
  write_text("SITE.TXT", "roof\nabc\n2\n3\n0\n18\n");
  Session session = start_up();
  const std::string notes = scripted_take_output();
  EXPECT_EQ(notes.back(), '\a');  // after the almanac's notes, once
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\a'), 1);
  ASSERT_EQ(session.warnings.size(), 2u);

  const std::string block =
      "\r\nSITE.TXT line 2, LON \"abc\": no number, 0 used\r\n"
      "ALMANAC.TXT PRN 4, Eccentricity 1.5: outside [0, 1)\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(main_menu_pass(&session));  // drawn, then ESC: the scripted input has ended
    const std::string screen = scripted_take_output();
    const size_t ecef = screen.find("  (metres) \r\n");
    ASSERT_NE(ecef, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(ecef + 13, block.size()), block) << screen;
    EXPECT_EQ(screen.find('\a'), std::string::npos);  // no bell on a redraw
  }
}

TEST_F(StartWarningsShell, StartUpReadsTheNamedFilesAndItsBlockNamesThem) {
  write_text("current.al3",
             "1 T\n 331 147456\n\n4\n1\n0\n 1.5E+00 1.0E-02 -2.5E-09\n"
             " 5.153E+03 -5.0E-01 4.5E-02\n-7.5E-01 1.2E-04 -7.2E-12\n0\n9\n");
  write_text("my site.txt", "roof\nabc\n2\n3\n0\n18\n");
  Session session = start_up(InputNames{"current.al3", "my site.txt", "orbits.sp3", ""});
  EXPECT_EQ(session.inputs.sp3, "orbits.sp3");
  EXPECT_EQ(session.warnings,
            (std::vector<std::string>{"my site.txt line 2, LON \"abc\": no number, 0 used",
                                      "current.al3 PRN 4, Eccentricity 1.5: outside [0, 1)"}));
  // A site file that ended at damage after its values: its line comes last.
  std::string bytes;
  std::string error;
  ASSERT_TRUE(make_examples::compressed_form("roof\n1\n2\n3\n0\n18\n" + std::string(100000, ';'),
                                             make_examples::Compression::xz, &bytes, &error));
  write_text("my site.txt", bytes.substr(0, bytes.size() - 20));
  scripted_reset();
  session = start_up(InputNames{"current.al3", "my site.txt", "orbits.sp3", ""});
  ASSERT_EQ(session.warnings.size(), 2u);
  EXPECT_EQ(session.warnings[1].rfind("my site.txt ended early: xz data damaged or cut short", 0),
            0u)
      << session.warnings[1];
  EXPECT_EQ(scripted_take_output().back(), '\a');
}

TEST_F(StartWarningsShell, GoodInputsGiveNoBlockAndNoBell) {
  write_text("ALMANAC.TXT", almanac("0.01"));
  write_text("SITE.TXT", "roof\n1\n2\n3\n0\n18\n");
  Session session = start_up();
  EXPECT_EQ(scripted_take_output().find('\a'), std::string::npos);
  EXPECT_TRUE(session.warnings.empty());
  EXPECT_FALSE(main_menu_pass(&session));
  const std::string screen = scripted_take_output();
  EXPECT_EQ(screen.find("SITE.TXT"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  (metres) \r\n\nESC = Quit Program"), std::string::npos) << screen;
}

TEST_F(StartWarningsShell, TheBlockTakesOnlyTheRowsTheWindowHasFree) {
  // Five findings. The main screen takes 22 rows, one more for a name that
  // keeps its line feed.
  write_text("ALMANAC.TXT", almanac("0.01"));
  const struct {
    const char* name;
    int rows;
    bool empty_line;  // the block starts with an empty line
    int shown;        // findings shown; "... and K more" follows when fewer than 5
  } cases[] = {
      {"roof ; name", 28, true, 5}, {"roof ; name", 27, false, 5}, {"roof ; name", 26, false, 3},
      {"roof", 27, false, 3},       {"roof ; name", 23, false, 0}, {"roof ; name", 22, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", rows " + std::to_string(c.rows));
    scripted_reset();
    write_text("SITE.TXT", std::string(c.name) + "\n500\n100\n-1e6\n99.5\n-300\n");
    Session session = start_up();
    scripted_set_console_size(c.rows, 80);
    (void)scripted_take_output();
    EXPECT_FALSE(main_menu_pass(&session));
    const std::string screen = scripted_take_output();
    const size_t start = screen.find("  (metres) \r\n") + 13;
    const size_t end = screen.find("\nESC = Quit Program");
    ASSERT_LE(start, end) << screen;
    const std::string block = screen.substr(start, end - start);
    if (c.shown < 0) {
      EXPECT_EQ(block, "");  // no row free: no block
      continue;
    }
    const int lines = static_cast<int>(std::count(block.begin(), block.end(), '\n'));
    const int more = (c.shown < 5) ? 1 : 0;
    EXPECT_EQ(lines, (c.empty_line ? 1 : 0) + c.shown + more) << block;
    EXPECT_EQ(block.find("\r\n") == 0, c.empty_line) << block;
    EXPECT_EQ(block.find("LON 500") != std::string::npos, c.shown >= 1) << block;
    EXPECT_EQ(block.find("GPS-UTC -300") != std::string::npos, c.shown == 5) << block;
    if (more == 1) {
      EXPECT_NE(block.find("... and " + std::to_string(5 - c.shown) + " more\r\n"),
                std::string::npos)
          << block;
    }
  }
}

}  // namespace
