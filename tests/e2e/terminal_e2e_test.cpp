// The terminal conventions users expect, against the real program in a
// pseudo-terminal: a key leaves the live display at once, the window's size
// (cut lines, the header kept, a resize redrawn), TERM, white as the
// terminal's own colour, a redraw after a stop and continue, the note when
// daylight saving changes the PC clock's offset, the ESC timing, and the
// shell's prompt on a line of its own at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"

namespace {

using e2e::case_name;
using e2e::kBannerStart;
using e2e::kFatalPrompt;
using e2e::kListingPrompt;
using e2e::kMenuKey8;
using e2e::kMenuLast;
using e2e::kMenuLine;
using e2e::kPcTime;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::Millis;
using e2e::stop_and_continue;

constexpr const char* kTitle =
    "     GPS SV's above LON: 12.878900 LAT: 49.144200   - any Key to Quit";

// The example set's clock running at a tenth of real speed: a second of the
// PC clock lasts ten, so "before the next refresh" does not depend on the
// machine's speed.
e2e::RunOptions slow_clock() {
  e2e::RunOptions options = e2e::example_clock();
  options.env = {{"FAKETIME", "@" + options.fake_time + " x0.1"}};
  return options;
}
// Well within the ten real seconds of one slowed clock second.
constexpr Millis kBeforeTheNextRefresh{4000};

// The live table's count line: the last row ending in " SV's" (the title
// holds "SV's" too), or -1.
int count_row(const e2e::PtyProcess& p) {
  for (int row = p.screen().rows() - 1; row > 0; --row) {
    const std::string line = p.screen_line(row);
    if (line.size() > 5 && line.compare(line.size() - 5, 5, " SV's") == 0) return row;
  }
  return -1;
}

// The first row holding `needle`, or -1.
int row_of(const e2e::PtyProcess& p, const std::string& needle) {
  for (int row = 0; row < p.screen().rows(); ++row) {
    if (p.screen_line(row).find(needle) != std::string::npos) return row;
  }
  return -1;
}

// ---------------------------------------------------------------- a key at once

TEST(TerminalKeysE2e, AKeyLeavesTheLiveDisplayBeforeItsNextRefresh) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = slow_clock();
  options.key_gap = Millis{500};  // "7" half a second after "x"
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "1", " SV's")) << p.dump();
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "x", kMenuLast, kBeforeTheNextRefresh)) << p.dump();
  // The menu takes the next key as usual.
  p.send("7");
  ASSERT_TRUE(p.wait_for_output(kListingPrompt, kBeforeTheNextRefresh, from)) << p.dump();
  EXPECT_EQ(p.count_in_output(kPcTime, from), 0u) << "the display refreshed before it ended";
  ASSERT_TRUE(e2e::press(p, "\x1b", kMenuLast));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- the window's size

TEST(TerminalWindowE2e, ASmallWindowKeepsTheHeaderAndCutsLines) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = e2e::example_clock();
  options.rows = 15;
  options.cols = 60;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text("  9 = Write to file XYZ diff")) << p.dump();
  // Menu lines cut at the width, not wrapped into the next line.
  const int eight = row_of(p, "  8 = Write to file full summary");
  ASSERT_GE(eight, 0) << p.dump();
  EXPECT_EQ(p.screen_line(eight), std::string(kMenuKey8).substr(0, 60));
  EXPECT_EQ(p.screen_line(eight + 1).rfind("  9 = ", 0), 0u) << p.dump();

  const size_t from = p.mark();
  p.send("1");
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kPcTime, from) >= 2; }, "two refreshes"))
      << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  // The header stays on its rows, every line cut, the rows that do not fit
  // counted; the example's unhealthy PRN 10 takes the last row.
  EXPECT_EQ(p.screen_line(0), std::string(kTitle).substr(0, 60)) << p.dump();
  EXPECT_EQ(p.screen_line(1), "") << p.dump();
  EXPECT_EQ(p.screen_line(2).rfind(kPcTime, 0), 0u) << p.dump();
  EXPECT_EQ(p.screen_line(6).rfind("PRN     Az      El", 0), 0u) << p.dump();
  EXPECT_EQ(p.screen_line(13).rfind("... and ", 0), 0u) << p.dump();
  EXPECT_NE(p.screen_line(13).find(" more  "), std::string::npos) << p.dump();
  EXPECT_NE(p.screen_line(13).find(" SV's"), std::string::npos) << p.dump();
  EXPECT_EQ(p.screen_line(14), "Unhealthy in the almanac: PRN 10") << p.dump();
  p.send("x");
  ASSERT_TRUE(p.wait_for_output("  9 = Write to file XYZ diff", e2e::default_timeout(), from));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// A resize redraws the screen shown, at once, in the new size.
TEST(TerminalWindowE2e, AResizeRedrawsTheCurrentScreenAtOnce) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::PtyProcess p(dir, slow_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();

  // The menu.
  size_t from = p.mark();
  p.resize(25, 60);
  ASSERT_TRUE(p.wait_for_output("  9 = Write to file XYZ diff", e2e::default_timeout(), from))
      << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const int eight = row_of(p, "  8 = Write to file full summary");
  ASSERT_GE(eight, 0) << p.dump();
  EXPECT_EQ(p.screen_line(eight + 1).rfind("  9 = ", 0), 0u) << p.dump();

  // The live display: the same second drawn again, before the next refresh.
  p.resize(25, 80);
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "1", " SV's")) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const std::string shown_time = p.screen_line(2);
  from = p.mark();
  p.resize(15, 60);
  ASSERT_TRUE(p.wait_until([&] { return p.screen_line(13).rfind("... and ", 0) == 0; },
                           "the display redrawn for 15 rows", kBeforeTheNextRefresh))
      << p.dump();
  EXPECT_EQ(p.screen_line(0), std::string(kTitle).substr(0, 60));
  EXPECT_EQ(p.screen_line(2), shown_time);
  EXPECT_EQ(p.count_in_output(kPcTime, from), 1u);

  // The listing: the record and its prompt again.
  p.send("x");
  ASSERT_TRUE(p.wait_for_output("  9 = Write to file XYZ diff", e2e::default_timeout(), from));
  ASSERT_TRUE(e2e::press(p, "7", kListingPrompt)) << p.dump();
  from = p.mark();
  p.resize(25, 80);
  ASSERT_TRUE(p.wait_for_output(kListingPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(p.count_in_output("SatId", from), 1u);
  p.send("\x1b");
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- TERM

struct TermCase {
  const char* name;
  const char* term;  // nullptr: unset
  bool cursor_codes;
  bool colour_codes;
};

const TermCase kTermCases[] = {
    {"Dumb", "dumb", false, false},
    {"Unset", nullptr, false, false},
    {"Unknown", "no-such-terminal", false, false},
    {"Vt52", "vt52", false, false},  // in terminfo, but no ANSI codes
    {"Vt100", "vt100", true, false},
    {"Linux", "linux", true, true},
    {"Xterm256", "xterm-256color", true, true},
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class TerminalTermE2e : public ::testing::TestWithParam<TermCase> {};

TEST_P(TerminalTermE2e, CodesOnlyForTerminalsThatTakeThem) {
  const TermCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = e2e::example_clock();
  if (c.term != nullptr) {
    options.env.emplace_back("TERM", c.term);
  } else {
    options.unset_env.emplace_back("TERM");
  }
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_output(kMenuLast)) << p.dump();
  const size_t from = p.mark();
  p.send("1");
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kPcTime, from) >= 2; }, "two refreshes"))
      << p.dump();
  p.send("x");
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));

  const std::string& raw = p.raw_output();
  EXPECT_EQ(raw.find("\x1b[H") != std::string::npos, c.cursor_codes)
      << e2e::escape_bytes(raw.substr(0, 300));
  EXPECT_EQ(raw.find("\x1b[93m") != std::string::npos, c.colour_codes);
  if (!c.cursor_codes) {
    EXPECT_EQ(raw.find('\x1b'), std::string::npos) << e2e::escape_bytes(raw.substr(0, 300));
    // Each refresh starts a line of its own.
    for (size_t at = raw.find(kTitle); at != std::string::npos; at = raw.find(kTitle, at + 1)) {
      EXPECT_EQ(raw[at - 1], '\n') << e2e::escape_bytes(raw.substr(at > 40 ? at - 40 : 0, 60));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalTermE2e, ::testing::ValuesIn(kTermCases),
                         case_name<TermCase>);

// Standard output into a file: each refresh on a line of its own.
TEST(TerminalTermE2e, RefreshesWrittenToAFileStartLinesOfTheirOwn) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = e2e::example_clock();
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" >screen.txt", GPSALM_BINARY};
  e2e::PtyProcess p(dir, options);
  auto written = [&] { return dir.read_file("screen.txt").value_or(""); };
  auto count = [](const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(
      p.wait_until([&] { return count(written(), kMenuLast) == 1; }, "the menu in the file"));
  p.send("1");
  ASSERT_TRUE(p.wait_until([&] { return count(written(), kTitle) >= 3; }, "three refreshes"));
  p.send("x");
  ASSERT_TRUE(p.wait_until([&] { return count(written(), kMenuLast) == 2; }, "the menu again"));
  p.send("\x1b");
  EXPECT_EQ(p.wait_for_exit().code, 0);
  const std::string text = written();
  for (size_t at = text.find(kTitle); at != std::string::npos; at = text.find(kTitle, at + 1)) {
    EXPECT_EQ(text[at - 1], '\n') << text.substr(at > 40 ? at - 40 : 0, 60);
  }
}

// ---------------------------------------------------------------- white

// Palette 15 is the terminal's own foreground, readable on light and dark
// backgrounds: the fatal screen's prompt, the loading notes' figures.
TEST(TerminalColourE2e, WhiteIsTheTerminalsDefaultForeground) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  e2e::PtyProcess p(dir);
  ASSERT_TRUE(p.wait_for_text(kFatalPrompt)) << p.dump();
  EXPECT_EQ(p.colour_of_text(kFatalPrompt), e2e::kColourDefault);
  EXPECT_EQ(p.colour_of_text("Fatal Error Detected"), e2e::kBrightYellow);
  EXPECT_EQ(p.raw_output().find("\x1b[97m"), std::string::npos);
  EXPECT_NE(p.raw_output().find("\x1b[39m"), std::string::npos);
  p.send("q");
  EXPECT_EQ(p.wait_for_exit().code, 1);
}

// ---------------------------------------------------------------- stop and continue

TEST(TerminalContinueE2e, TheMenuTheListingAndThePromptAreDrawnAgain) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::PtyProcess p(dir, e2e::example_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();

  // The menu, whole.
  size_t from = p.mark();
  ASSERT_TRUE(stop_and_continue(p)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  EXPECT_EQ(p.count_in_output(kBannerStart, from), 1u);

  // The listing: the record shown and its prompt.
  p.send("7");
  ASSERT_TRUE(p.wait_for_output(kListingPrompt, e2e::default_timeout(), from)) << p.dump();
  p.send("n");
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kListingPrompt, from) == 2; },
                           "the second record's prompt"))
      << p.dump();
  from = p.mark();
  ASSERT_TRUE(stop_and_continue(p)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(kListingPrompt, e2e::default_timeout(), from)) << p.dump();
  EXPECT_NE(p.screen_text().find("SatId   02"), std::string::npos) << p.dump();
  EXPECT_EQ(p.count_in_output("SatId", from), 1u);
  p.send("\x1b");
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();

  // The PRN prompt, with what was typed so far; editing goes on after it.
  p.send("9");
  ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
  p.send("12");
  ASSERT_TRUE(p.wait_for_text(std::string(kPrnPrompt) + "12")) << p.dump();
  from = p.mark();
  ASSERT_TRUE(stop_and_continue(p)) << p.dump();
  ASSERT_TRUE(p.wait_for_output(std::string(kPrnPrompt) + "12", e2e::default_timeout(), from))
      << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const char erase = static_cast<char>(p.original_modes().c_cc[VERASE]);
  p.send(std::string(1, erase) + "5\r");
  ASSERT_TRUE(p.wait_for_output(" 96 lines saved", e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(p.wait_for_text(std::string(kPrnPrompt) + "15")) << p.dump();
  const std::string report = dir.read_file("DIFF_XYZ.CSV").value_or("");
  EXPECT_EQ(report.substr(0, report.find('\n')),
            "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 15");
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output(kPrnPrompt, from) >= 2; },
                           "the prompt after the export"))
      << p.dump();
  p.send("\r");
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// During key 8 nothing is drawn again: its lines go on. The stop comes while
// the run waits for the rest of sp3.txt (a FIFO held at epoch 1000 of 2016).
TEST(TerminalContinueE2e, TheSummaryGoesOnUndisturbed) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_bench_set(dir));
  const std::string sp3 = dir.read_file("sp3.txt").value_or("");
  e2e::HeldFifo held(dir.file_path("sp3.txt"), sp3, {e2e::offset_of_line(sp3, '*', 1000)});
  e2e::PtyProcess p(dir, e2e::example_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  const size_t from = p.mark();
  p.send("8");
  ASSERT_TRUE(e2e::wait_for_hold(p, held)) << p.dump();
  p.send_signal(SIGTSTP);
  ASSERT_TRUE(p.wait_for_stop()) << p.dump();
  ASSERT_EQ(p.transcript().find(kSummaryClosing, from), std::string::npos)
      << "the summary had ended before the stop";
  p.resume();
  held.release();
  ASSERT_TRUE(p.wait_for_output(kSummaryClosing, Millis{20000}, from)) << p.dump();
  EXPECT_EQ(p.count_in_output(kBannerStart, from), 0u);
  EXPECT_EQ(p.count_in_output("Write to file full summary of LLA diff", from), 1u);
  EXPECT_EQ(p.count_in_output("*", from), 32u);
  p.send("x");
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- daylight saving

// Central Europe moves to summer time at 2026-03-29 02:00 CET. SITE.TXT says
// +1.00 (winter): from 03:00 CEST the screens say the PC clock is now two
// hours ahead of UTC, and the computing goes on as SITE.TXT says.
TEST(TerminalDaylightSavingE2e, TheNoteShowsWhenTheClockChangesToSummerTime) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  std::string site = dir.read_file("SITE.TXT").value_or("");
  const size_t hours_line = site.find("0.0 ; hours");
  ASSERT_NE(hours_line, std::string::npos) << site;
  site.replace(hours_line, 3, "1.0");
  ASSERT_TRUE(dir.write_file("SITE.TXT", site));
  e2e::RunOptions options;
  options.tz = "Europe/Berlin";
  options.fake_time = "2026-03-29 01:59:56";
  const std::string note = "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00";
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  EXPECT_EQ(row_of(p, "Note:"), -1) << p.dump();
  size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "1", "PC Local Time = Sun Mar 29 03:00:00 2026", Millis{15000}))
      << p.dump();
  ASSERT_TRUE(p.wait_for_text(note)) << p.dump();
  // Below the count line.
  const int counted = count_row(p);
  ASSERT_GE(counted, 0) << p.dump();
  EXPECT_EQ(p.screen_line(counted + 1), note) << p.dump();
  // Before the change the note was not there, and GPS time runs on as the
  // design computes it from the clock's fields: an hour and a second on.
  const std::string& text = p.transcript();
  const size_t before = text.find("PC Local Time = Sun Mar 29 01:59:59 2026", from);
  const size_t after = text.find("PC Local Time = Sun Mar 29 03:00:00 2026", from);
  ASSERT_NE(before, std::string::npos) << p.dump();
  EXPECT_EQ(text.substr(before, after - before).find("Note:"), std::string::npos);
  auto seconds_after = [&](size_t at) {
    const size_t secs = text.find("Secs ", at);
    return std::stod(text.substr(secs + 5, 7));
  };
  EXPECT_EQ(seconds_after(after) - seconds_after(before), 3601.0);
  ASSERT_TRUE(e2e::press(p, "x", kMenuLast)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{100}));
  const int last_menu_row = row_of(p, kMenuLast);
  ASSERT_GE(last_menu_row, 0);
  EXPECT_EQ(p.screen_line(last_menu_row + 1), note) << p.dump();
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------- ESC timing

struct EscapeCase {
  const char* name;
  const char* escdelay;  // nullptr: unset (100 ms)
  Millis gap;            // between the sends
  std::vector<std::string> sends;
  bool ends;  // the keys end the program (an ESC was read)
};

// clang-format off
const EscapeCase kEscapeCases[] = {
    // ESC and a key typed at once are two keys: ESC ends the program.
    {"EscapeThenAKeyInOneRead", nullptr, Millis{80}, {"\x1b" "7"}, true},
    {"EscapeThenAKeyBehindIt", nullptr, Millis{80}, {"\x1b" "x"}, true},
    // An arrow key whose bytes come apart within ESCDELAY is one key.
    {"SplitArrowWithinEscdelay", "3000", Millis{400}, {"\x1b", "[A"}, false},
    {"SplitSs3WithinEscdelay", "3000", Millis{400}, {"\x1b", "O", "P"}, false},
    // Past ESCDELAY the ESC stands alone.
    {"SplitArrowPastEscdelay", "20", Millis{1000}, {"\x1b", "[A"}, true},
};
// clang-format on

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class TerminalEscapeE2e : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalEscapeE2e, OnlyCsiAndSs3WaitForTheirRest) {
  const EscapeCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::RunOptions options = e2e::example_clock();
  options.key_gap = c.gap;
  if (c.escdelay != nullptr) options.env.emplace_back("ESCDELAY", c.escdelay);
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  const size_t from = p.mark();
  for (const std::string& bytes : c.sends) p.send(bytes);
  if (c.ends) {
    const e2e::ExitStatus s = p.wait_for_exit();
    EXPECT_TRUE(s.finished && s.exited && s.code == 0) << s.describe() << p.dump();
    return;
  }
  // One key, other than ESC: the menu is drawn again, once.
  ASSERT_TRUE(p.wait_for_output(kMenuLast, e2e::default_timeout(), from)) << p.dump();
  ASSERT_TRUE(p.wait_for_idle(Millis{300}));
  EXPECT_TRUE(p.running()) << p.dump();
  EXPECT_EQ(p.count_in_output(kMenuLast, from), 1u);
  p.send("\x1bq");  // ESC, with a key behind it so as not to wait for ESCDELAY
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalEscapeE2e, ::testing::ValuesIn(kEscapeCases),
                         case_name<EscapeCase>);

// ---------------------------------------------------------------- the shell's prompt

// A message that ends without a line feed gets one after the terminal is
// given back, so the shell's prompt starts a line of its own; a screen that
// already ends a line gets none.
TEST(TerminalExitE2e, TheShellsPromptStartsALineOfItsOwn) {
  {
    SCOPED_TRACE("a report file that cannot be opened");
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    ASSERT_EQ(mkdir(dir.file_path("SUMM_LLA.CSV").c_str(), 0700), 0);
    e2e::PtyProcess p(dir, e2e::example_clock());
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    p.send("8");
    const e2e::ExitStatus s = p.wait_for_exit();
    EXPECT_TRUE(s.exited && s.code == 1) << s.describe();
    const int message_row = row_of(p, "Could not open SUMM_LLA.CSV, aborting program");
    ASSERT_GE(message_row, 0) << p.dump();
    EXPECT_EQ(p.screen().cursor().row, message_row + 1) << p.dump();
    EXPECT_EQ(p.screen().cursor().col, 0) << p.dump();
  }
  {
    SCOPED_TRACE("a signal during the live display");
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::PtyProcess p(dir, e2e::example_clock());
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    ASSERT_TRUE(e2e::press(p, "1", " SV's")) << p.dump();
    p.send_signal(SIGTERM);
    EXPECT_EQ(p.wait_for_exit().signal, SIGTERM);
    EXPECT_EQ(p.screen().cursor().col, 0) << p.dump();
    // Below the last line: the example's unhealthy PRN 10, under the count.
    EXPECT_EQ(row_of(p, "Unhealthy in the almanac: PRN 10"), count_row(p) + 1) << p.dump();
    EXPECT_EQ(p.screen().cursor().row, count_row(p) + 2) << p.dump();
  }
  {
    SCOPED_TRACE("ESC at the menu");
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::PtyProcess p(dir, e2e::example_clock());
    ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
    EXPECT_TRUE(e2e::quit_at_menu(p));
    EXPECT_EQ(p.screen().cursor().row, row_of(p, kMenuLast) + 1) << p.dump();
    EXPECT_EQ(p.screen().cursor().col, 0);
  }
}

}  // namespace
