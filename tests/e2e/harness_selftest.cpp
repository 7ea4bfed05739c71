// Checks of the end-to-end harness itself: the terminal emulator on byte
// strings, and the pseudo-terminal runner on small shell scripts.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"

namespace {

using e2e::Millis;
using e2e::PtyProcess;
using e2e::RunOptions;
using e2e::Screen;
using e2e::TempDir;

// ---------------------------------------------------------------------------
// Emulator

struct ScreenCase {
  const char* name;
  int rows;
  int cols;
  std::string input;
  std::string expected;  // Screen::text()
  int cursor_row;
  int cursor_col;
};

const std::string k80(80, 'x');

const ScreenCase kScreenCases[] = {
    {"crlf_starts_next_line", 5, 10, "ab\r\ncd", "ab\ncd", 1, 2},
    {"bare_lf_keeps_column", 5, 10, "ab\ncd", "ab\n  cd", 1, 4},
    {"index_keeps_column", 5, 10, "ab\x1b" "Dcd", "ab\n  cd", 1, 4},
    {"next_line_returns", 5, 10, "ab\x1b" "Ecd", "ab\ncd", 1, 2},
    {"cursor_position", 5, 10, "\x1b[3;5Hx", "\n\n    x", 2, 5},
    {"cursor_position_default_home", 5, 10, "abc\r\nd\x1b[Hz", "zbc\nd", 0, 1},
    {"hvp_like_cup", 5, 10, "\x1b[2;2fq", "\n q", 1, 2},
    {"cursor_position_clamped", 5, 10, "\x1b[99;99Hz", "\n\n\n\n         z", 4, 9},
    {"cursor_moves", 5, 10, "\x1b[3;3H\x1b[Aa\x1b[2Bb\x1b[3Dc\x1b[4Cd",
     "\n  a\n\n c b  d", 3, 7},
    {"erase_display_all_keeps_cursor", 5, 10, "abc\r\ndef\x1b[2Jx", "\n   x", 1, 4},
    {"erase_display_below", 5, 10, "abc\r\ndef\r\nghi\x1b[2;2H\x1b[J", "abc\nd", 1, 1},
    {"erase_display_above", 5, 10, "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J", "\n  f\nghi", 1, 1},
    {"erase_display_3_ignored", 5, 10, "abc\x1b[3J", "abc", 0, 3},
    {"erase_line_right", 5, 10, "abcdef\x1b[1;3H\x1b[K", "ab", 0, 2},
    {"erase_line_left", 5, 10, "abcdef\x1b[1;3H\x1b[1K", "   def", 0, 2},
    {"erase_line_all", 5, 10, "abcdef\r\ngh\x1b[1;3H\x1b[2K", "\ngh", 0, 2},
    {"backspace_overwrites", 5, 10, "abc\bX", "abX", 0, 3},
    {"backspace_stops_at_left", 5, 10, "\b\ba", "a", 0, 1},
    {"tab_to_multiple_of_8", 5, 20, "a\tb\tc", "a       b       c", 0, 17},
    {"tab_stops_at_last_column", 5, 10, "\t\t\tz", "         z", 0, 9},
    {"scrolls_at_bottom", 3, 10, "1\r\n2\r\n3\r\n4", "2\n3\n4", 2, 1},
    {"index_scrolls_at_bottom", 3, 10, "a\x1b[3;1Hb\x1b" "Dc", "\nb\n c", 2, 2},
    {"reverse_index_scrolls_down", 4, 10, "a\r\nb\x1b[H\x1bMz", "z\na\nb", 0, 1},
    {"reverse_index_moves_up", 4, 10, "a\r\nb\x1bMz", "az\nb", 0, 2},
    // xterm auto-wrap: a full row leaves the cursor in the last column with
    // the wrap pending; CR LF then moves to the next row only once.
    {"full_row_then_crlf", 5, 80, k80 + "\r\nx", k80 + "\nx", 1, 1},
    {"full_row_then_text_wraps", 5, 80, k80 + "yz", k80 + "\nyz", 1, 2},
    {"full_row_then_cr_overwrites", 5, 80, k80 + "\rA", "A" + k80.substr(1), 0, 1},
    {"erase_line_cancels_pending_wrap", 5, 10, "0123456789\x1b[Ka", "012345678a", 0, 9},
    {"wrap_at_bottom_scrolls", 2, 4, "abcdefghij", "efgh\nij", 1, 2},
    {"unknown_sequences_ignored", 5, 20,
     "a\x1b[?25lb\x1b[?1h\x1b=c\x1b]0;title\x07" "d\x1b(Be\x1b[0 qf\x1b[5ng\x1b[1;24rh",
     "abcdefgh", 0, 8},
    {"controls_inside_csi_act", 5, 10, "ab\x1b[\r1Cc", "ac", 0, 2},
};

class ScreenCaseTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCaseTest, TextAndCursor) {
  const ScreenCase& c = GetParam();
  Screen whole(c.rows, c.cols);
  whole.feed(c.input);
  EXPECT_EQ(whole.text(), c.expected) << e2e::escape_bytes(c.input);
  EXPECT_EQ(whole.cursor().row, c.cursor_row);
  EXPECT_EQ(whole.cursor().col, c.cursor_col);

  // The same bytes one at a time: a sequence split between reads.
  Screen bytewise(c.rows, c.cols);
  for (char ch : c.input) bytewise.feed(std::string(1, ch));
  EXPECT_EQ(bytewise.text(), c.expected);
  EXPECT_EQ(bytewise.cursor().row, c.cursor_row);
  EXPECT_EQ(bytewise.cursor().col, c.cursor_col);
}

INSTANTIATE_TEST_SUITE_P(Emulator, ScreenCaseTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Emulator, ForegroundColourPerCell) {
  Screen s;
  s.feed("\x1b[93mBanner\x1b[0m plain \x1b[31mError\x1b[39m back \x1b[96mSite\r\n"
         "\x1b[1;33mBold\x1b[22m dim \x1b[97mWhite\x1b[m reset \x1b[38;5;9mIdx");
  EXPECT_EQ(s.colour_of_text("Banner"), e2e::kBrightYellow);
  EXPECT_EQ(s.colour_of_text("plain"), e2e::kColourDefault);
  EXPECT_EQ(s.colour_of_text("Error"), e2e::kRed);
  EXPECT_EQ(s.colour_of_text("back"), e2e::kColourDefault);
  EXPECT_EQ(s.colour_of_text("Site"), e2e::kBrightCyan);
  EXPECT_EQ(s.colour_of_text("Bold"), e2e::kBrightYellow);  // bold yellow shows bright
  EXPECT_EQ(s.cell(1, 0).fg, e2e::kYellow);
  EXPECT_TRUE(s.cell(1, 0).bold);
  EXPECT_EQ(s.colour_of_text("dim"), e2e::kYellow);
  EXPECT_EQ(s.colour_of_text("White"), e2e::kBrightWhite);
  EXPECT_EQ(s.colour_of_text("reset"), e2e::kColourDefault);
  EXPECT_EQ(s.colour_of_text("Idx"), e2e::kBrightRed);
  EXPECT_EQ(s.colour_of_text("Error back"), e2e::kColourMixed);
  EXPECT_EQ(s.colour_of_text("not there"), e2e::kColourNotFound);
  EXPECT_EQ(s.colour_at(0, 0), e2e::kBrightYellow);
  EXPECT_EQ(s.colour_at(30, 0), e2e::kColourNotFound);
}

TEST(Emulator, ErasedCellsLoseTheirColour) {
  Screen s;
  s.feed("\x1b[31mred text\x1b[1;1H\x1b[K\x1b[32mg");
  EXPECT_EQ(s.colour_at(0, 0), e2e::kGreen);
  EXPECT_EQ(s.colour_at(0, 3), e2e::kColourDefault);
  EXPECT_EQ(s.text(), "g");
}

TEST(Emulator, BellsCountedButNotOscTerminators) {
  Screen s;
  s.feed("a\ab\a\x1b]2;window title\a");
  EXPECT_EQ(s.bell_count(), 2);
  EXPECT_EQ(s.text(), "ab");
}

TEST(Emulator, TranscriptKeepsWhatWasClearedOrScrolled) {
  Screen s(3, 20);
  s.feed("first\r\nsecond\x1b[2J\x1b[Hthird\r\n4\r\n5\r\n6");
  EXPECT_EQ(s.transcript(), "first\nsecond\nthird\n4\n5\n6");
  EXPECT_EQ(s.text(), "4\n5\n6");
  ASSERT_EQ(s.scrollback().size(), 1u);
  EXPECT_EQ(s.scrollback()[0], "third");
}

TEST(Emulator, AlternateScreenIsNotedAndRestored) {
  Screen s(5, 20);
  s.feed("main\x1b[?1049h\x1b[Halt");
  EXPECT_TRUE(s.alternate_screen_used());
  EXPECT_EQ(s.text(), "alt");
  s.feed("\x1b[?1049l");
  EXPECT_EQ(s.text(), "main");

  Screen plain(5, 20);
  plain.feed("\x1b[?25l\x1b[Hmenu");
  EXPECT_FALSE(plain.alternate_screen_used());
  EXPECT_FALSE(plain.cursor_visible());
  plain.feed("\x1b[?25h");
  EXPECT_TRUE(plain.cursor_visible());
}

TEST(Emulator, ResizeKeepsWhatFits) {
  Screen s(5, 10);
  s.feed("abcdefghij\r\n\r\n\r\nline4\x1b[5;10H");
  s.resize(3, 4);
  EXPECT_EQ(s.text(), "abcd");
  EXPECT_EQ(s.cursor().row, 2);
  EXPECT_EQ(s.cursor().col, 3);
}

// ---------------------------------------------------------------------------
// Temporary directory

TEST(TempDirTest, FilesByteExactListedAndRemoved) {
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
    const std::string content("line\r\nsecond\x1a\0tail", 18);
    ASSERT_TRUE(dir.write_file("B.TXT", content));
    ASSERT_TRUE(dir.write_file("a.txt", ""));
    EXPECT_EQ(dir.read_file("B.TXT"), content);
    EXPECT_EQ(dir.read_file("a.txt"), std::string());
    EXPECT_EQ(dir.read_file("missing"), std::nullopt);
    EXPECT_TRUE(dir.exists("B.TXT"));
    EXPECT_FALSE(dir.exists("missing"));

    ASSERT_TRUE(dir.copy_in(dir.file_path("B.TXT"), "COPY.TXT"));
    EXPECT_EQ(dir.read_file("COPY.TXT"), content);
    EXPECT_FALSE(dir.copy_in(dir.file_path("missing"), "X"));
    EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"B.TXT", "COPY.TXT", "a.txt"}));
  }
  const char* keep = std::getenv("GPSALM_KEEP_E2E_DIRS");
  if (keep == nullptr || *keep == '\0') {
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// ---------------------------------------------------------------------------
// Runner

RunOptions shell(const std::string& script) {
  RunOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

TEST(Runner, TextExitCodeAndLastWordsBeforeExit) {
  TempDir dir;
  PtyProcess p(dir, shell("printf 'hello\\n'; sleep 0.2; printf 'last words'; exit 3"));
  ASSERT_TRUE(p.wait_for_text("hello"));
  e2e::ExitStatus status = p.wait_for_exit();
  ASSERT_TRUE(status.finished) << p.dump();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 3);
  EXPECT_EQ(status.signal, 0);
  // Written just before the end: still read.
  EXPECT_EQ(p.screen_line(1), "last words");
  // The program's '\n' arrives as CR LF through the terminal's output processing.
  EXPECT_NE(p.raw_output().find("hello\r\n"), std::string::npos);
  EXPECT_FALSE(p.running());
}

TEST(Runner, LargeOutputAllRead) {
  TempDir dir;
  PtyProcess p(dir, shell("yes line | head -n 5000; printf 'THE END'; exit 0"));
  ASSERT_TRUE(p.wait_for_exit().finished) << p.dump();
  EXPECT_EQ(p.count_in_output("line\n"), 5000u);
  EXPECT_EQ(p.screen().scrollback().size(), 5000u - 24u);
  EXPECT_EQ(p.screen_line(24), "THE END");
}

TEST(Runner, TerminalSize) {
  struct Case {
    int rows;
    int cols;
    const char* expected;
  };
  for (const Case& c : {Case{25, 80, "25 80"}, Case{30, 100, "30 100"}}) {
    TempDir dir;
    RunOptions options = shell("stty size");
    options.rows = c.rows;
    options.cols = c.cols;
    PtyProcess p(dir, options);
    EXPECT_TRUE(p.wait_for_text(c.expected));
    EXPECT_EQ(p.screen().rows(), c.rows);
  }
}

TEST(Runner, DirectoryAndEnvironment) {
  TempDir dir;
  ASSERT_TRUE(dir.write_file("SITE.TXT", "x"));
  RunOptions options = shell(
      "pwd; ls; echo \"[$TERM][$LANG][$LC_ALL][$TZ][$NO_COLOR][${HOME-unset}]\"; "
      "echo \"[$ASAN_OPTIONS]\"");
  options.tz = "Pacific/Auckland";
  options.env = {{"NO_COLOR", "1"}, {"LANG", "C"}};
  options.unset_env = {"HOME"};
  PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_exit().finished);
  std::string real_dir = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(p.screen_line(0), real_dir.substr(0, 80));
  EXPECT_EQ(p.screen_line(1), "SITE.TXT");
  EXPECT_EQ(p.screen_line(2), "[xterm][C][C][Pacific/Auckland][1][unset]");
  EXPECT_NE(p.screen_line(3).find("verify_asan_link_order=0"), std::string::npos);
}

TEST(Runner, KeysReachTheProgramSpacedApart) {
  TempDir dir;
  PtyProcess p(dir, shell("read a; read b; echo \"got:$a:$b\""));
  auto start = std::chrono::steady_clock::now();
  p.send("xyz\r");
  p.send("2\r");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, RunOptions{}.key_gap);
  EXPECT_TRUE(p.wait_for_text("got:xyz:2"));
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(Runner, OutputAfterMarkTellsARedrawFromTheOld) {
  TempDir dir;
  PtyProcess p(dir, shell("stty -echo; echo menu; read x; echo menu; read y"));
  ASSERT_TRUE(p.wait_for_text("menu"));
  size_t mark = p.mark();
  EXPECT_FALSE(p.wait_for_output("menu", Millis{300}, mark));
  p.send("\r");
  EXPECT_TRUE(p.wait_for_output("menu", e2e::default_timeout(), mark));
  EXPECT_EQ(p.count_in_output("menu"), 2u);
  EXPECT_TRUE(p.text_stays_absent("nothing", Millis{100}));
  p.send("\r");
  EXPECT_TRUE(p.wait_for_exit().finished);
}

TEST(Runner, FailedWaitShowsScreenAndRawTail) {
  TempDir dir;
  PtyProcess p(dir, shell("printf '\\033[31msomething red\\033[0m\\n'; sleep 5"));
  ASSERT_TRUE(p.wait_for_text("something red"));
  ::testing::AssertionResult result = p.wait_for_text("absent", Millis{200});
  EXPECT_FALSE(result);
  std::string message = result.message();
  EXPECT_NE(message.find("\"absent\""), std::string::npos) << message;
  EXPECT_NE(message.find(" 0|something red"), std::string::npos) << message;
  EXPECT_NE(message.find("\\e[31msomething red"), std::string::npos) << message;
}

TEST(Runner, EndedBySignals) {
  struct Case {
    const char* name;
    bool through_terminal;  // Ctrl-C typed, or kill()
    int sig;
  };
  const Case cases[] = {{"sigterm", false, SIGTERM},
                        {"sighup", false, SIGHUP},
                        {"ctrl_c_reaches_foreground_group", true, SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PtyProcess p(dir, shell("echo ready; exec sleep 30"));
    ASSERT_TRUE(p.wait_for_text("ready"));
    if (c.through_terminal) {
      p.send("\x03");
    } else {
      p.send_signal(c.sig);
    }
    e2e::ExitStatus status = p.wait_for_exit();
    ASSERT_TRUE(status.finished) << p.dump();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, c.sig) << status.describe();
  }
}

TEST(Runner, JobControlStopsAndResumes) {
  // Under a plain forkpty the program leads an orphaned process group, where
  // the kernel drops SIGTSTP; here it is a job of a session leader.
  TempDir dir;
  PtyProcess p(dir, shell("echo before; kill -TSTP $$; echo after"));
  ASSERT_TRUE(p.wait_for_stop());
  EXPECT_TRUE(p.stopped());
  EXPECT_FALSE(p.screen().find("after"));
  p.resume();
  EXPECT_TRUE(p.wait_for_text("after"));
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(Runner, TerminalModesCheck) {
  struct Case {
    const char* script;
    bool restored;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"stty -echo -icanon min 1 time 0; echo done", false,
       {"c_lflag:", "ICANON off (was on)", "ECHO off (was on)"}},
      {"stty -echo -icanon; stty echo icanon; echo done", true, {}},
      {"stty -opost -icrnl min 0 time 5; echo done", false,
       {"c_oflag: OPOST off", "c_iflag: ICRNL off", "VMIN 0 (was 1)", "VTIME 5 (was 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    PtyProcess p(dir, shell(c.script));
    ASSERT_TRUE(p.wait_for_exit().finished) << p.dump();
    EXPECT_EQ(p.terminal_modes_restored(), c.restored) << p.terminal_modes_difference();
    std::string difference = p.terminal_modes_difference();
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(difference.find(mention), std::string::npos) << difference;
    }
  }
}

TEST(Runner, ModesSeenWhileRunning) {
  TempDir dir;
  PtyProcess p(dir, shell("stty -echo -icanon; echo set; read x"));
  ASSERT_TRUE(p.wait_for_text("set"));
  termios now = p.current_modes();
  EXPECT_EQ(now.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(p.original_modes().c_lflag & ECHO, 0u);
}

TEST(Runner, MissingProgramExits127) {
  TempDir dir;
  RunOptions options;
  options.program = "/nonexistent/program";
  PtyProcess p(dir, options);
  EXPECT_EQ(p.wait_for_exit().code, 127);
  EXPECT_TRUE(p.wait_for_text("exec failed"));
}

bool process_gone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close_paren = line.rfind(')');
  return close_paren != std::string::npos && line.size() > close_paren + 2 &&
         line[close_paren + 2] == 'Z';  // a zombie waiting for init
}

TEST(Runner, TeardownKillsTheProcessGroup) {
  pid_t background = 0;
  {
    TempDir dir;
    // The child ignores the hangup its session leader's end sends: only the
    // kill of the process group can end it.
    PtyProcess p(dir, shell("trap '' HUP; sleep 300 & echo \"bg=$!\"; wait"));
    ASSERT_TRUE(p.wait_for_text("bg="));
    std::string line = p.screen_line(0);
    background = static_cast<pid_t>(std::atoi(line.substr(line.find('=') + 1).c_str()));
    ASSERT_GT(background, 0);
    EXPECT_FALSE(process_gone(background));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!process_gone(background) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(Millis{20});
  }
  EXPECT_TRUE(process_gone(background));
  kill(background, SIGKILL);  // in case the check failed
}

struct FakeClockCase {
  const char* fake_time;
  const char* tz;
  const char* expected;
};

TEST(Runner, FakeClockMovesTheWallClock) {
  const FakeClockCase cases[] = {
      {"2031-05-06 07:08:09", "UTC", "2031-05-06 07:08"},
      {"1998-12-31 23:58:00", "UTC", "1998-12-31 23:58"},
      // The fake instant is read in the zone given, as the clock shows it.
      {"2037-01-01 00:00:00", "Asia/Kolkata", "2037-01-01 00:00"},
  };
  for (const FakeClockCase& c : cases) {
    SCOPED_TRACE(c.fake_time);
    TempDir dir;
    RunOptions options = shell("date '+%Y-%m-%d %H:%M'");
    options.fake_time = c.fake_time;
    options.tz = c.tz;
    PtyProcess p(dir, options);
    EXPECT_TRUE(p.wait_for_text(c.expected));
    EXPECT_EQ(p.wait_for_exit().code, 0);
  }
}

}  // namespace
