// Start-up, the main menu and the ways out of the real program, in a
// pseudo-terminal: the screen, its colours, keys, the clock-year check, the
// fatal-error screen, bad input files and the terminal's modes. Signals and
// job control at the menu are in the Faults tables (faults_e2e_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

using e2e::kBannerLine;
using e2e::kBannerStart;
using e2e::kFatalPrompt;
using e2e::kListingPrompt;
using e2e::kMenuKey8;
using e2e::kMenuLast;
using e2e::kMenuLine;
using e2e::Millis;

// The build supplies this directory as a string literal. It carries no trailing slash of its own
// need, since example() adds one between it and the file name.
const std::string kExamples = GPSALM_EXAMPLES_DIR;

std::string example(const char* name) { return read_text(kExamples + "/" + name); }

// An ASSERT returns only from the function it stands in. If a write fails here the failure is
// recorded, but the calling test carries on and then misses its menu as well.
void write_examples(const e2e::TempDir& dir) {
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", example("ALMANAC.TXT")));
  ASSERT_TRUE(dir.write_file("SITE.TXT", example("SITE.TXT")));
}

e2e::RunOptions at_time(const char* fake_time) {
  e2e::RunOptions options;
  options.fake_time = fake_time;
  return options;
}

// Only the ID and the mean anomaly depend on prn, so the satellites share one orbit shape and
// differ in their place on it: PRN 3 gets 3 * 0.2 = 0.6 rad. The blank line at the end separates a
// record from the next one.
std::string yuma_record(int prn) {
  std::ostringstream out;
  out << "ID: " << prn << "\nHealth: 0\nEccentricity: 0.01\nTime of Applicability(s): 405504\n"
      << "Orbital Inclination(rad): 0.96\nRate of Right Ascen(r/s): -7.8E-009\n"
      << "SQRT(A)  (m 1/2): 5153.6\nRight Ascen at Week(rad): 1.0\n"
      << "Argument of Perigee(rad): 0.5\nMean Anom(rad): " << prn * 0.2 << "\n"
      << "Af0(s): 0\nAf1(s/s): 0\nweek: 402\n\n";
  return out.str();
}

// IDs run from 1 to count without gaps, so yuma_records(3) holds PRN 1, 2 and 3. A count of 0
// gives an empty text.
std::string yuma_records(int count) {
  std::string text;
  for (int prn = 1; prn <= count; ++prn) text += yuma_record(prn);
  return text;
}

// The order of the lines is fixed: name, longitude, latitude, altitude in metres, hours from UTC
// to local time, and GPS minus UTC in seconds. Here that means 12.5, 49.5, 600, 0 and 18.
const char kSite[] = "Test site ; name\n12.5\n49.5\n600\n0\n18\n";

// ------------------------------------------------------------ the menu

TEST(ShellE2E, StartUpScreenAndEscape) {
  // Declared before the process so that it is destroyed after it: the program's directory outlives
  // the program, also when an ASSERT leaves the test early.
  e2e::TempDir dir;
  write_examples(dir);
  e2e::PtyProcess p(dir);
  // This is the last of the lines looked for below, so waiting for it lets the earlier ones arrive
  // before the screen is copied.
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  const std::string screen = p.screen_text();
  // The site values belong to the SITE.TXT in the examples directory, and the ECEF line is
  // computed from them. Changing that file means changing these lines too.
  const char* const lines[] = {
      kBannerLine,
      "    Site: Geodetic Observatory Wettzell",
      "Site LON: 12.878900 (d)",
      "Site LAT: 49.144200 (d)",
      "Site ALT:  666.00 (m)",
      "UTC to Local Time: 0.00 (Hrs)",
      "          GPS-UTC: 18 (Sec)",
      "Site ECEF XYZ:  4075581  931853  4801568  (metres)",
      kMenuLine,
      "  1 = Numeric Display of Sats overhead in real time",
      "  7 = Display Almanac",
      kMenuKey8,
      kMenuLast,
  };
  for (const char* line : lines) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  // Banner yellow, site block light cyan, menu in the terminal's default colour.
  EXPECT_EQ(p.colour_of_text(kBannerStart), e2e::kBrightYellow);
  EXPECT_EQ(p.colour_of_text("Site LON:"), e2e::kBrightCyan);
  EXPECT_EQ(p.colour_of_text("Site ECEF XYZ:"), e2e::kBrightCyan);
  EXPECT_EQ(p.colour_of_text(kMenuLine), e2e::kColourDefault);
  EXPECT_FALSE(p.screen().alternate_screen_used());

  p.send("\x1b");
  e2e::ExitStatus status = p.wait_for_exit();
  // The exit code means something only if the program exited by itself, so a death by signal stops
  // the test here with its description.
  ASSERT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  // The last colour set is undone: nothing is left coloured for the shell.
  EXPECT_EQ(p.raw_output().rfind("\x1b[0m") > p.raw_output().rfind("\x1b[9"), true);
}

TEST(ShellE2E, ArrowAndOtherKeysOnlyRedraw) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  // Up, Left, F1 and F5 come first, as the byte sequences a terminal sends. Each begins with the
  // ESC byte, which alone leaves the menu, so a program that took the sequence apart would exit
  // instead of redrawing.
  const char* const keys[] = {"\x1b[A", "\x1b[D", "\x1bOP", "\x1b[15~", "x", "0", "\r", " "};
  for (const char* key : keys) {
    // The output already holds a complete menu from before this key. Searching from the mark makes
    // sure that the menu found below was drawn after it.
    size_t mark = p.mark();
    ASSERT_TRUE(e2e::press(p, key, kBannerStart)) << "key " << e2e::escape_bytes(key);
    ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), mark));
    EXPECT_TRUE(p.running()) << "key " << e2e::escape_bytes(key);
    // The ECEF position is computed again and shows the same values.
    EXPECT_NE(p.screen_text().find("Site ECEF XYZ:  4075581  931853  4801568"), std::string::npos);
  }
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(ShellE2E, KeysTypedBeforeTheMenuLinesAreDiscarded) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  // "x" redraws; the "7" and ESC behind it arrive while the screen is drawn
  // and are discarded, so neither the listing nor the exit follows.
  size_t mark = p.mark();
  // All three bytes go out in one send, so the last two are waiting while the program answers the
  // first.
  ASSERT_TRUE(e2e::press(p, "x7\x1b", kMenuLast));
  // "SatId" heads the almanac listing that key 7 opens. The wait gives a kept "7" time to show
  // itself; looking once, straight after the menu, could miss a late listing.
  EXPECT_TRUE(p.text_stays_absent("SatId", Millis(400), mark));
  EXPECT_TRUE(p.running());
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(ShellE2E, TwoQuickEscapesAreTwoKeys) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  p.send("7");
  // The listing has to be up and waiting for a key before the ESC pair is sent, or the test would
  // say nothing about how the pair is read there.
  ASSERT_TRUE(p.wait_for_text(kListingPrompt));
  // A double-tapped ESC in one read: the first leaves the listing.
  size_t mark = p.mark();
  ASSERT_TRUE(e2e::press(p, "\x1b\x1b", kMenuLast));
  // The listing's heading does not come again after the mark, so the pair led to the menu without
  // the listing being redrawn on the way.
  EXPECT_EQ(p.transcript().find("SatId", mark), std::string::npos);
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(ShellE2E, CtrlSAndCtrlQAreKeysNotFlowControl) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  // 0x13 is Ctrl-S and 0x11 is Ctrl-Q. With the terminal's output flow control on, the driver
  // would swallow Ctrl-S and stop the output, and the redraw awaited here would not come.
  for (const char* key : {"\x13", "\x11"}) {
    ASSERT_TRUE(e2e::press(p, key, kMenuLast)) << e2e::escape_bytes(key);
  }
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(ShellE2E, OutputToAClosedPipeEndsWithTheTerminalRestored) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::RunOptions options;
  // With sh -c, the argument after the script becomes $0, so the program's path needs no quoting
  // inside the script. Standard output goes to head, which leaves after 20 bytes and closes the
  // pipe, while the status line takes standard error to the terminal.
  options.program = "/bin/sh";
  // The shell shows how the program ended: 128 + 13 for SIGPIPE.
  options.args = {"-c", "{ \"$0\"; echo \"gpsalm status $?\" >&2; } | head -c 20 >/dev/null",
                  GPSALM_BINARY};
  e2e::PtyProcess p(dir, options);
  // The first screen may already meet the closed pipe; else a key's redraw
  // does. A key typed before the program reads keys is dropped: type again.
  for (int key = 0; !p.wait_for_text("gpsalm status", Millis(300)); ++key) {
    // Bounds the loop: a program that survived the closed pipe would otherwise be sent keys for
    // ever.
    ASSERT_LT(key, 20) << "the closed pipe did not end the program\n" << p.dump();
    p.send("x");
  }
  EXPECT_TRUE(p.wait_for_text("gpsalm status " + std::to_string(128 + SIGPIPE))) << p.dump();
  const e2e::ExitStatus end = p.wait_for_exit();
  // Only the end is checked, not the code: a pipeline reports the status of its last command, here
  // head, and the program's own status was read from the echoed line.
  EXPECT_TRUE(end.finished) << end.describe();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

TEST(ShellE2E, EndOfInputEndsTheProgram) {
  e2e::TempDir dir;
  write_examples(dir);
  e2e::RunOptions options;
  options.program = "/bin/sh";
  // exec puts the program in the shell's place, so the status collected below is the program's
  // own. Reading /dev/null gives end of input at once, and no key is sent in this test.
  options.args = {"-c", "exec \"$0\" </dev/null", GPSALM_BINARY};
  e2e::PtyProcess p(dir, options);
  e2e::ExitStatus status = p.wait_for_exit();
  ASSERT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, 0);
}

TEST(ShellE2E, NoColourWhenAskedOrWhenNotATerminal) {
  e2e::TempDir dir;
  write_examples(dir);
  {
    e2e::RunOptions options;
    options.env = {{"NO_COLOR", "1"}};
    e2e::PtyProcess p(dir, options);
    ASSERT_TRUE(p.wait_for_text(kMenuLast));
    p.send("\x1b");
    EXPECT_EQ(p.wait_for_exit().code, 0);
    // Both searches give the position of a first match. They agree when the first escape sequence
    // is a cursor-home one; a colour set before it would make the left position smaller.
    EXPECT_EQ(p.raw_output().find("\x1b["), p.raw_output().find("\x1b[H"));  // clears only
    EXPECT_EQ(p.raw_output().find("m\x1b"), std::string::npos);
    EXPECT_EQ(p.colour_of_text(kBannerStart), e2e::kColourDefault);
  }
  {
    e2e::RunOptions options;
    options.program = "/bin/sh";
    // Only the output is redirected. Input is still the pseudo-terminal, so the ESC sent below
    // reaches the program.
    options.args = {"-c", "exec \"$0\" >screen.txt", GPSALM_BINARY};
    e2e::PtyProcess p(dir, options);
    // The menu goes to the file and not to the terminal, so the file is polled instead of the
    // screen. An unreadable or not yet created file counts as empty and the wait goes on.
    ASSERT_TRUE(p.wait_until(
        [&] {
          return dir.read_file("screen.txt").value_or("").find(kMenuLast) != std::string::npos;
        },
        "menu written to the file"));
    p.send("\x1b");
    EXPECT_EQ(p.wait_for_exit().code, 0);
    std::string text = dir.read_file("screen.txt").value_or("");
    // Stricter than the NO_COLOR case above: a file may hold no escape byte at all, so the
    // sequences that clear the screen must be left out too.
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << e2e::escape_bytes(text.substr(0, 200));
    EXPECT_NE(text.find("    Site: Geodetic Observatory Wettzell "), std::string::npos);
  }
}

// ------------------------------------------------------------ the clock year

struct YearCase {
  const char* fake_time;
  bool accepted;
};

TEST(ShellE2E, ClockYearCheck) {
  // The cases stand on both sides of each limit: 1998 and 2037 are refused, 1999 and 2036 are
  // accepted, which agrees with the "> 1998 and < 2037" of the message.
  const YearCase cases[] = {
      {"1998-12-31 23:59:58", false},
      {"1999-01-01 00:00:00", true},
      {"2036-12-31 23:59:00", true},
      {"2037-01-01 00:00:00", false},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.fake_time);
    e2e::TempDir dir;
    write_examples(dir);
    e2e::PtyProcess p(dir, at_time(c.fake_time));
    if (c.accepted) {
      ASSERT_TRUE(p.wait_for_text(kMenuLast));
      p.send("\x1b");
      EXPECT_EQ(p.wait_for_exit().code, 0);
      continue;
    }
    // No key is sent first. A refused year ends the program by itself, unlike the fatal-error
    // screen, which waits for one.
    e2e::ExitStatus status = p.wait_for_exit();
    ASSERT_TRUE(status.exited) << status.describe();
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(p.bell_count(), 1);
    const std::string screen = p.screen_text();
    const char* const messages[] = {
        "PC Yr has been found to be out of the range the program works.",
        "Program only works when PC Yr > 1998 and < 2037.",
        "Maybe your PC clock is wrong, or its time to RETIRE this Program.",
    };
    for (const char* m : messages) {
      EXPECT_NE(screen.find(m), std::string::npos) << m << "\n" << screen;
      EXPECT_EQ(p.colour_of_text(m), e2e::kRed) << m;
    }
    EXPECT_EQ(screen.find("Converts GPS"), std::string::npos);
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
}

// ------------------------------------------------------------ fatal errors

struct FatalCase {
  const char* what;
  std::string almanac;  // empty: no ALMANAC.TXT
  std::string site;     // empty: no SITE.TXT
  std::string message;  // the message's first line as it shows on screen
};

TEST(ShellE2E, FatalErrorsShowTheScreenWaitForAKeyAndExitOne) {
  const std::string good_almanac = yuma_records(3);
  // Each case fails at one stage of loading. The 1000 records exceed the limit of 32; the cut
  // record has an ID but no eccentricity, so the message names PRN 9; the short site file lacks
  // its sixth line. Where both files are bad, the almanac's message is expected, which fixes the
  // order of the checks.
  const FatalCase cases[] = {
      {"no almanac", "", kSite, "< ALMANAC.TXT > File Not Found, Please see < _README_.TXT >"},
      {"no site", good_almanac, "", "< SITE.TXT > File Not Found, Please see < _README_.TXT >"},
      {"not YUMA", "hello\nworld\n", kSite, "Suspect < ALMANAC.TXT > not a YUMA file !"},
      {"an SP3 file", example("sp3.txt"), kSite, "Suspect < ALMANAC.TXT > not a YUMA file !"},
      {"1000 records", yuma_records(1000), kSite,
       "More than 32 Satellites in Almanac - somethings wrong !"},
      {"record cut short", good_almanac + "ID: 9\nHealth: 0\n", kSite,
       "NO < Eccentricity: > keyword found for PRN 9 ..."},
      {"site too short", good_almanac, "n\n1\n2\n3\n4\n", "Expecting User UTC to GPS constant"},
      {"utc2gps 0", good_almanac, "n\n1\n2\n3\n4\n0\n",
       "Suspect Faulty USER File, \"utc2gps\" Value was detected as 0"},
      {"bad almanac before bad site", "nothing\n", "", "Suspect < ALMANAC.TXT > not a YUMA file !"},
      {"random bytes", std::string("\x01\xff\x7f\x80 ID\x02:\xfe\n\x1b[31m\x90", 17), kSite,
       "Suspect < ALMANAC.TXT > not a YUMA file !"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir dir;
    if (!c.almanac.empty()) {
      ASSERT_TRUE(dir.write_file("ALMANAC.TXT", c.almanac));
    }
    if (!c.site.empty()) {
      ASSERT_TRUE(dir.write_file("SITE.TXT", c.site));
    }
    e2e::PtyProcess p(dir);
    ASSERT_TRUE(p.wait_for_text(kFatalPrompt));
    const std::string screen = p.screen_text();
    EXPECT_NE(screen.find("Fatal Error Detected"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_EQ(p.colour_of_text("Fatal Error Detected"), e2e::kBrightYellow);
    EXPECT_EQ(p.colour_of_text(c.message), e2e::kRed);
    // Only the heading, the message and the prompt remain on the screen.
    EXPECT_EQ(screen.find("translates to week"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("End of ALMANAC"), std::string::npos) << screen;
    // It waits for a key.
    p.read_for(Millis(300));
    // Output is read for a while first, so that a program which ended without waiting for the key
    // has had time to go.
    ASSERT_TRUE(p.running());
    p.send("q");
    e2e::ExitStatus status = p.wait_for_exit();
    ASSERT_TRUE(status.exited) << status.describe();
    EXPECT_EQ(status.code, 1);
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
}

TEST(ShellE2E, CorruptedAlmanacLineEndsWithoutWaiting) {
  e2e::TempDir dir;
  std::string almanac = yuma_record(1);
  // Both texts are 17 characters long, so the value after them keeps its column. The SQRT(A)
  // keyword stays but its colon is gone, which makes this a different error from a missing
  // keyword.
  almanac.replace(almanac.find("SQRT(A)  (m 1/2):"), 17, "SQRT(A) missing  ");
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", almanac));
  ASSERT_TRUE(dir.write_file("SITE.TXT", kSite));
  e2e::PtyProcess p(dir);
  // Waiting for the end without sending a key is the point of the test: a prompt here would make
  // it time out.
  e2e::ExitStatus status = p.wait_for_exit();
  ASSERT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, 1);
  const std::string screen = p.screen_text();
  EXPECT_NE(screen.find("Could not find <:> with <SQRT(A)> in ALMANAC FILE"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Perhaps the ALMANAC File is corrupted !!"), std::string::npos);
  EXPECT_EQ(p.colour_of_text("Perhaps the ALMANAC"), e2e::kRed);
  EXPECT_EQ(screen.find(kFatalPrompt), std::string::npos);
  EXPECT_EQ(p.bell_count(), 1);
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

TEST(ShellE2E, FilesAsTheyComeAreRead) {
  // CRLF line ends, a trailing Ctrl-Z with junk after it, NUL bytes, and a
  // line of several megabytes all load to the menu.
  std::string crlf;
  // Each line feed becomes a carriage return and line feed; other characters are copied as they
  // are.
  for (char c : yuma_records(2)) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  // The explicit lengths 4 and 7 are needed because a string built from a plain literal stops at
  // the first NUL. The junk after Ctrl-Z looks like the start of a record for ID 99, which would
  // be a fatal cut-short record if it were read.
  const std::string cases[] = {
      crlf + "\x1a" + "ID: 99 junk after the end of file\n",
      std::string(3 * 1024 * 1024, 'x') + "\n" + yuma_records(2),
      std::string("\0\0\0\n", 4) + yuma_records(2) + std::string("\0ID: 5\n", 7),
  };
  for (const std::string& almanac : cases) {
    e2e::TempDir dir;
    ASSERT_TRUE(dir.write_file("ALMANAC.TXT", almanac));
    ASSERT_TRUE(dir.write_file("SITE.TXT", "Site\r\n1\r\n2\r\n3\r\n0\r\n18\r\n\x1a"));
    e2e::PtyProcess p(dir);
    // A longer wait than the default call, as one of the almanacs opens with a line of 3 MiB.
    ASSERT_TRUE(p.wait_for_text(kMenuLast, Millis(10000)));
    EXPECT_NE(p.screen_text().find("    Site: Site"), std::string::npos);
    // Opening the listing shows that the almanac is usable after loading, beyond the menu having
    // appeared.
    p.send("7");
    ASSERT_TRUE(p.wait_for_text("SatId"));
    p.send("\x1b");
    ASSERT_TRUE(p.wait_for_text(kMenuLast));
    p.send("\x1b");
    EXPECT_EQ(p.wait_for_exit().code, 0);
  }
}

TEST(ShellE2E, AbsurdSiteValuesAreAcceptedUnchanged) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", yuma_records(2)));
  // In the order of the site file: longitude 500, latitude 100, altitude -1e6, local time 99.5 and
  // GPS-UTC -3. The exponent form must be understood, as the screen shows it as -1000000.00.
  ASSERT_TRUE(dir.write_file("SITE.TXT", "Nowhere\n500\n100\n-1e6\n99.5\n-3\n"));
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kMenuLast));
  const std::string screen = p.screen_text();
  EXPECT_NE(screen.find("Site LON: 500.000000 (d)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Site LAT: 100.000000 (d)"), std::string::npos);
  EXPECT_NE(screen.find("Site ALT:  -1000000.00 (m)"), std::string::npos);
  EXPECT_NE(screen.find("UTC to Local Time: 99.50 (Hrs)"), std::string::npos);
  // A negative value passes, whereas 0 on this line of the file is a fatal error, as the table of
  // fatal cases shows.
  EXPECT_NE(screen.find("          GPS-UTC: -3 (Sec)"), std::string::npos);
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

}  // namespace
