// What the program says about its inputs, in a pseudo-terminal: the warning
// block of the main screen for values taken as the files give them (SITE.TXT
// lines without a number, values beyond their ranges, decimal commas, long
// lines; almanac fields no orbit can use), sized to the window; file text
// shown without its control characters; the almanac week on a clock after 2028.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::kBannerLine;
using e2e::kListingPrompt;
using e2e::kMenuLast;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::Millis;

const std::string kDataDir = GPSALM_DATA_DIR;

std::string example_text(const char* name) {
  e2e::TempDir scratch;
  if (!scratch.copy_in(e2e::kExampleDir + "/" + name)) return {};
  return scratch.read_file(name).value_or("");
}

// The example almanac with the value of one field of one record replaced:
// `keyword` starts the field's line in the record whose ID line reads `prn`.
std::string with_field(std::string almanac, int prn, const std::string& keyword,
                       const std::string& value) {
  const std::string id =
      (prn < 10 ? "ID:                         0" : "ID:                         ") +
      std::to_string(prn) + "\n";
  const size_t record = almanac.find(id);
  const size_t line = almanac.find(keyword, record);
  const size_t colon = almanac.find(':', line);
  const size_t end = almanac.find('\n', colon);
  if (record == std::string::npos || line == std::string::npos) return {};
  almanac.replace(colon + 1, end - colon - 1, " " + value);
  return almanac;
}

// Starts the program on `site` and the example almanac (or `almanac`) in a
// window of `rows` rows, and waits for the menu.
struct ProgramRun {
  e2e::TempDir dir;
  std::unique_ptr<e2e::PtyProcess> p;

  ProgramRun(const std::string& site, const std::string& almanac, int rows = 25) {
    EXPECT_TRUE(dir.write_file("SITE.TXT", site));
    EXPECT_TRUE(
        dir.write_file("ALMANAC.TXT", almanac.empty() ? example_text("ALMANAC.TXT") : almanac));
    e2e::RunOptions options = e2e::example_clock();
    options.rows = rows;
    p = std::make_unique<e2e::PtyProcess>(dir, options);
  }

  // ESC at the menu: exit code 0, the terminal as it was.
  void quit() {
    p->send("\x1b");
    const e2e::ExitStatus status = p->wait_for_exit();
    EXPECT_TRUE(status.exited) << status.describe();
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(p->terminal_modes_restored()) << p->terminal_modes_difference();
  }
};

// The banner on the screen's second row and the whole menu below it: nothing
// scrolled away, nothing pushed off.
void expect_banner_and_menu(const e2e::PtyProcess& p) {
  EXPECT_EQ(p.screen_line(1), kBannerLine) << p.screen_text();
  for (const char* line : {kMenuLine, "  1 = Numeric Display of Sats overhead in real time",
                           "  7 = Display Almanac", kMenuLast}) {
    EXPECT_NE(p.screen_text().find(line), std::string::npos) << line << "\n" << p.screen_text();
  }
}

struct WarningCase {
  const char* what;
  std::string site;
  std::string almanac;                 // empty: the example almanac
  std::vector<std::string> warnings;   // the block's lines, in order
  std::vector<std::string> unchanged;  // site block lines that show the values as read
};

TEST(InputWarningsE2e, FindingsShowInRedBelowTheSiteBlockWithOneBell) {
  const std::string almanac = example_text("ALMANAC.TXT");
  const std::string wettzell = "12.8789\n49.1442\n666.0\n0.0\n18\n";
  const WarningCase cases[] = {
      {"no numbers",
       "Nowhere\nabc\nnan\n1e3m\ninf ; hours\n18\n",
       "",
       {"SITE.TXT line 2, LON \"abc\": no number, 0 used",
        "SITE.TXT line 3, LAT \"nan\": no number, 0 used",
        "SITE.TXT line 5, UTC to Local Time \"inf ; hours\": no number, 0 used"},
       {"Site LON: 0.000000 (d)", "Site LAT: 0.000000 (d)", "Site ALT:  1000.00 (m)",
        "UTC to Local Time: 0.00 (Hrs)"}},
      {"decimal commas",
       "Wettzell ; name\n12,8789\n49,1442\n666,0\n0\n18\n",
       "",
       {"SITE.TXT line 2, LON \"12,8789\": read as 12, the comma ends the number",
        "SITE.TXT line 3, LAT \"49,1442\": read as 49, the comma ends the number",
        "SITE.TXT line 4, ALT \"666,0\": read as 666, the comma ends the number"},
       {"Site LON: 12.000000 (d)", "Site LAT: 49.000000 (d)", "Site ALT:  666.00 (m)"}},
      {"ranges",
       "Nowhere\n-360.5\n1000\n1e308\n1e20\n666\n",
       "",
       {"SITE.TXT line 2, LON -360.5: beyond +-360 degrees",
        "SITE.TXT line 3, LAT 1000: beyond +-90 degrees",
        "SITE.TXT line 4, ALT 1e308: beyond -12 km..100,000 km",
        "SITE.TXT line 5, UTC to Local Time 1e20: beyond +-24 hours",
        "SITE.TXT line 6, GPS-UTC 666: beyond +-100 s"},
       {"Site LON: -360.500000 (d)", "Site LAT: 1000.000000 (d)",
        // Numbers too wide for a line are cut, never run across the menu.
        "Site ALT:  1000000000000... (m)", "UTC to Local Time: 1000000000000... (Hrs)",
        "          GPS-UTC: 666 (Sec)"}},
      {"a 400-character name",
       std::string(400, 'N') + "\n" + wettzell,
       "",
       {"SITE.TXT line 1 over 189 characters: LON and later values moved",
        "SITE.TXT line 3, UTC to Local Time 49.1442: beyond +-24 hours",
        "SITE.TXT line 4, GPS-UTC 666: beyond +-100 s"},
       {"Site LON: 0.000000 (d)", "Site LAT: 0.000000 (d)", "Site ALT:  12.88 (m)",
        "UTC to Local Time: 49.14 (Hrs)", "          GPS-UTC: 666 (Sec)"}},
      {"almanac fields",
       "Wettzell ; name\n" + wettzell,
       with_field(with_field(with_field(with_field(almanac, 3, "Eccentricity", "1.5"), 5, "SQRT(A)",
                                        "-5153.6"),
                             7, "Time of App", "1e999"),
                  9, "Rate of Right", "1e308"),
       {"ALMANAC.TXT PRN 3, Eccentricity 1.5: outside [0, 1)",
        "ALMANAC.TXT PRN 5, SQRT(A) -5153.6: not above 0",
        "ALMANAC.TXT PRN 7, Time of App inf: infinite",
        "ALMANAC.TXT PRN 9, Rate of Right 1e+308: too large for an orbit"},
       {"Site LON: 12.878900 (d)"}},
      {"almanac fields without a number",
       "Wettzell ; name\n" + wettzell,
       with_field(with_field(with_field(with_field(almanac, 1, "Eccentricity", "nan"), 2,
                                        "Mean Anom", "abc"),
                             4, "Orbital Incl", ""),
                  6, "SQRT(A)", "inf"),
       {"ALMANAC.TXT PRN 1, Eccentricity \"nan\": no number, 0 used",
        "ALMANAC.TXT PRN 2, Mean Anom \"abc\": no number, 0 used",
        "ALMANAC.TXT PRN 4, Orbital Incl \"\": no number, 0 used",
        "ALMANAC.TXT PRN 6, SQRT(A) \"inf\": no number, 0 used"},
       {"Site LON: 12.878900 (d)"}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run(c.site, c.almanac, 30);
    e2e::PtyProcess& p = *run.p;
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    const std::string screen = p.screen_text();
    // Below the ECEF line: an empty line, the warnings in order, then the menu.
    const std::optional<e2e::ScreenPos> ecef = p.screen().find("Site ECEF XYZ:");
    ASSERT_TRUE(ecef.has_value()) << screen;
    EXPECT_EQ(p.screen_line(ecef->row + 1), "") << screen;
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      const int row = ecef->row + 2 + static_cast<int>(i);
      EXPECT_EQ(p.screen_line(row), c.warnings[i]) << screen;
      EXPECT_EQ(p.colour_at(row, 0), e2e::kRed) << c.warnings[i];
    }
    EXPECT_EQ(p.screen_line(ecef->row + 2 + static_cast<int>(c.warnings.size())), "") << screen;
    for (const std::string& line : c.unchanged) {
      EXPECT_NE(screen.find(line + "\n"), std::string::npos) << line << "\n" << screen;
    }
    expect_banner_and_menu(p);
    EXPECT_EQ(p.bell_count(), 1);

    // A redraw shows the block again, without another bell.
    ASSERT_TRUE(e2e::press(p, "x", kMenuLast));
    EXPECT_NE(p.screen_text().find(c.warnings.back()), std::string::npos) << p.screen_text();
    EXPECT_EQ(p.bell_count(), 1);
    run.quit();
  }
}

TEST(InputWarningsE2e, AFieldWithoutANumberStillNamesItsRecordInKeyNine) {
  // SQRT(A) "inf" reads as 0: the menu names the field once, and key 9 names
  // the record as the one without a position, not the SP3 file.
  const std::string almanac = with_field(example_text("ALMANAC.TXT"), 6, "SQRT(A)", "inf");
  ProgramRun run(example_text("SITE.TXT"), almanac, 30);
  ASSERT_TRUE(run.dir.copy_in(e2e::kExampleDir + "/sp3.txt"));
  e2e::PtyProcess& p = *run.p;
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  const std::string line = "ALMANAC.TXT PRN 6, SQRT(A) \"inf\": no number, 0 used";
  EXPECT_EQ(p.colour_of_text(line), e2e::kRed) << p.screen_text();
  EXPECT_EQ(p.screen_text().find("not above 0"), std::string::npos) << p.screen_text();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();  // sp3.txt is read from here on
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "6\r", " lines saved")) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(
      p.count_in_output("Almanac record of PRN 6 cannot be turned into a position (SQRT(A))", from),
      1u)
      << p.dump();
  EXPECT_EQ(p.transcript().find("SP3 May be faulty", from), std::string::npos) << p.dump();
  ASSERT_TRUE(e2e::press(p, "\r", kMenuLast)) << p.dump();
  run.quit();
}

TEST(InputWarningsE2e, InputsWithoutFindingsShowNoBlockAndNoBell) {
  ProgramRun run(example_text("SITE.TXT"), "");
  e2e::PtyProcess& p = *run.p;
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  EXPECT_EQ(p.bell_count(), 0);
  EXPECT_EQ(p.screen_text().find("SITE.TXT"), std::string::npos) << p.screen_text();
  EXPECT_EQ(p.screen_text().find("ALMANAC.TXT"), std::string::npos);
  run.quit();
}

struct WindowCase {
  int rows;
  int shown;  // warnings shown before "... and K more"; all when the block fits
};

TEST(InputWarningsE2e, AShortWindowKeepsTheBannerAndTheMenu) {
  // Seven findings: LON, LAT, ALT, hours and GPS-UTC beyond their ranges, and
  // two almanac records without an orbit.
  std::string almanac = example_text("ALMANAC.TXT");
  almanac = with_field(with_field(almanac, 1, "Eccentricity", "2"), 2, "SQRT(A)", "0");
  const std::string site = "Nowhere ; name\n500\n100\n-1e6\n99.5\n-300\n";
  const std::vector<std::string> warnings = {
      "SITE.TXT line 2, LON 500: beyond +-360 degrees",
      "SITE.TXT line 3, LAT 100: beyond +-90 degrees",
      "SITE.TXT line 4, ALT -1e6: beyond -12 km..100,000 km",
      "SITE.TXT line 5, UTC to Local Time 99.5: beyond +-24 hours",
      "SITE.TXT line 6, GPS-UTC -300: beyond +-100 s",
      "ALMANAC.TXT PRN 1, Eccentricity 2: outside [0, 1)",
      "ALMANAC.TXT PRN 2, SQRT(A) 0: not above 0",
  };
  // The main screen takes 22 rows without the block; an empty line leads the
  // block when all of it fits.
  const WindowCase cases[] = {{42, 7}, {30, 7}, {29, 7}, {27, 4}, {24, 1}, {23, 0}};
  for (const WindowCase& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.rows));
    ProgramRun run(site, almanac, c.rows);
    e2e::PtyProcess& p = *run.p;
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    expect_banner_and_menu(p);
    const std::string screen = p.screen_text();
    for (size_t i = 0; i < warnings.size(); ++i) {
      const bool shown = static_cast<int>(i) < c.shown;
      EXPECT_EQ(screen.find(warnings[i]) != std::string::npos, shown) << warnings[i] << "\n"
                                                                      << screen;
    }
    const std::string more = "... and " + std::to_string(7 - c.shown) + " more";
    EXPECT_EQ(screen.find(more) != std::string::npos, c.shown < 7) << screen;
    if (c.shown < 7) {
      EXPECT_EQ(p.colour_of_text(more), e2e::kRed);
    }
    EXPECT_EQ(p.bell_count(), 1);
    run.quit();
  }

  // A window made shorter redraws the block to fit, and taller again, whole.
  ProgramRun run(site, almanac, 40);
  e2e::PtyProcess& p = *run.p;
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  size_t mark = p.mark();
  p.resize(27, 80);
  ASSERT_TRUE(p.wait_for_output("... and 3 more", e2e::default_timeout(), mark)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), mark)) << p.dump();
  expect_banner_and_menu(p);
  EXPECT_EQ(p.screen_text().find(warnings[4]), std::string::npos) << p.screen_text();
  mark = p.mark();
  p.resize(32, 80);
  ASSERT_TRUE(p.wait_for_output(warnings.back(), e2e::default_timeout(), mark)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), mark)) << p.dump();
  EXPECT_EQ(p.screen_text().find("... and"), std::string::npos) << p.screen_text();
  expect_banner_and_menu(p);
  EXPECT_EQ(p.bell_count(), 1);
  run.quit();
}

TEST(InputWarningsE2e, FileTextReachesTheScreenWithoutControlCharacters) {
  // ESC [ 2 J would clear the screen, ESC ] 2 ... BEL set the window's title,
  // CSI as a C1 control (U+009B in UTF-8) start a sequence on terminals that
  // take 8-bit controls; DEL and TAB; UTF-8 text stays as it is.
  const std::string name =
      "Roof\x1b[2JTop\x1b]2Title\x07"
      "End\x7f\tTab\xc2\x9b"
      "6nZ\xc3\xbcrich\n";
  ProgramRun run(name + "\x1b[5n\n2\n3\n0\n18\n", "");
  e2e::PtyProcess& p = *run.p;
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  const std::string screen = p.screen_text();
  EXPECT_NE(screen.find("    Site: Roof?[2JTop?]2Title?End? Tab?6nZ\xc3\xbcrich\n\n"),
            std::string::npos)
      << screen;  // the name's own line feed keeps its empty line
  EXPECT_NE(screen.find("SITE.TXT line 2, LON \"?[5n\": no number, 0 used"), std::string::npos)
      << screen;
  const std::string& raw = p.raw_output();
  for (const char* sequence : {"\x1b[2JTop", "\x1b]2",
                               "\x07"
                               "End",
                               "\x7f", "\xc2\x9b", "\x1b[5n"}) {
    EXPECT_EQ(raw.find(sequence), std::string::npos) << e2e::escape_bytes(sequence);
  }
  expect_banner_and_menu(p);
  run.quit();
}

TEST(InputWarningsE2e, ANameCutAtSixtyBytesKeepsItsCharactersWhole) {
  // The 60th byte is the first half of an "é": the name stops before it.
  ProgramRun run(std::string(59, 'a') +
                     "\xc3\xa9"
                     "b ; name\n1\n2\n3\n0\n18\n",
                 "");
  e2e::PtyProcess& p = *run.p;
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  EXPECT_EQ(p.screen_line(3), "    Site: " + std::string(59, 'a')) << p.screen_text();
  EXPECT_EQ(p.raw_output().find("a\xc3"), std::string::npos);
  run.quit();
}

TEST(InputWarningsE2e, WeekBelow500IsTakenAfter2019OnAClockOf2029) {
  // The real almanac of week 2379 (331 in the file, toa 147456 s) on either
  // side of the end of 2028: the same full week, and an age of 1238.29 days
  // (3.4 years) on both, not 15,500.
  for (const char* fake_time : {"2028-12-31 23:58:00", "2029-01-01 00:02:00"}) {
    SCOPED_TRACE(fake_time);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.copy_in(kDataDir + "/yuma_w2379_toa147456.txt", "ALMANAC.TXT"));
    ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
    e2e::RunOptions options;
    options.fake_time = fake_time;
    e2e::PtyProcess p(dir, options);
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    EXPECT_NE(p.transcript().find(" translates to week 2379"), std::string::npos);
    p.send("7");
    ASSERT_TRUE(p.wait_for_text(kListingPrompt)) << p.dump();
    EXPECT_NE(p.screen_text().find("File Week       331\nActual Week     2379\n"),
              std::string::npos)
        << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_for_text(kMenuLast));
    p.send("1");
    ASSERT_TRUE(p.wait_for_text("Almanac Epoch 1238.29 days old    --> Almanac needs UPDATING <--"))
        << p.dump();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(kMenuLast));
    p.send("\x1b");
    EXPECT_EQ(p.wait_for_exit().code, 0);
  }
}

}  // namespace
