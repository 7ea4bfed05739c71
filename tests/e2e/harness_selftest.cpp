// Checks of the end-to-end harness itself: the pseudo-terminal runner on
// small shell scripts, the screen it reads through libvterm, the frozen clock
// and the FIFO feeder.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/held_fifo.h"
#include "e2e/pty_harness.h"

namespace {

using e2e::Millis;
using e2e::PtyProcess;
using e2e::RunOptions;
using e2e::TempDir;

// ---------------------------------------------------------------------------
// Temporary directory

TEST(TempDirTest, FilesByteExactListedAndRemoved) {
  // Declared outside the block so that the path can still be looked up once the TempDir has been
  // destroyed.
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
    // The length has to be given: built from the bare literal, the string would end at the NUL.
    // Counted out: "line" 4, CR LF 2, "second" 6, \x1a 1, NUL 1, "tail" 4, together 18.
    const std::string content("line\r\nsecond\x1a\0tail", 18);
    ASSERT_TRUE(dir.write_file("B.TXT", content));
    ASSERT_TRUE(dir.write_file("a.txt", ""));
    EXPECT_EQ(dir.read_file("B.TXT"), content);
    // An empty file must read as an empty string, not as nullopt, which stands for a file that
    // cannot be read.
    EXPECT_EQ(dir.read_file("a.txt"), std::string());
    EXPECT_EQ(dir.read_file("missing"), std::nullopt);
    EXPECT_TRUE(dir.exists("B.TXT"));
    EXPECT_FALSE(dir.exists("missing"));

    ASSERT_TRUE(dir.copy_in(dir.file_path("B.TXT"), "COPY.TXT"));
    EXPECT_EQ(dir.read_file("COPY.TXT"), content);
    EXPECT_FALSE(dir.copy_in(dir.file_path("missing"), "X"));
    // The order is by byte value, so capitals come before "a.txt". The failed copy to "X" must
    // have left no file behind.
    EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"B.TXT", "COPY.TXT", "a.txt"}));
  }
  const char* keep = std::getenv("GPSALM_KEEP_E2E_DIRS");
  // With the variable set to a non-empty value the check for removal is skipped.
  if (keep == nullptr || *keep == '\0') {
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// ---------------------------------------------------------------------------
// Runner

RunOptions shell(const std::string& script) {
  // The script is a single argument to sh -c, so quotes and $ in it are the shell's to interpret.
  // Size, zone and environment keep their defaults, and callers change the returned options before
  // starting the process.
  RunOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return options;
}

TEST(Runner, TextExitCodeAndLastWordsBeforeExit) {
  TempDir dir;
  // The doubled backslash leaves \n for the shell's printf to interpret. The exit follows the last
  // write at once, which is the moment when output could be lost.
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

// A known byte stream through the runner, as libvterm shows it: text, CR LF,
// cursor moves, clear to end of line, SGR colours, a bell.
TEST(Runner, ScreenShowsAKnownByteStreamAsLibvtermDoes) {
  // Traced with rows and columns from 0: "red back" fills columns 0 to 7 of row 1. "bright yellow"
  // ends at column 13 of row 2; one row up and two columns left puts "up" at row 1, column 11,
  // after three blanks. On row 3 the clear from column 4 leaves "will", and "bold" is written
  // straight after it.
  TempDir dir;
  // printf's \033 is ESC and \a the bell; the terminal turns "\n" into CR LF.
  PtyProcess p(dir, shell("printf 'plain\\r\\n\\033[31mred\\033[0m back\\n"
                          "\\033[5;3Hat 5,3"
                          "\\033[3;1H\\033[93mbright\\033[39m yellow"
                          "\\033[A\\033[2Dup\\a"
                          "\\033[4;1Hwill be cut\\033[4;5H\\033[K"
                          "\\033[1;33mbold'"));
  ASSERT_TRUE(p.wait_for_exit().finished) << p.dump();
  EXPECT_EQ(p.screen_text(),
            "plain\n"
            "red back   up\n"
            "bright yellow\n"
            "willbold\n"
            "  at 5,3")
      << p.dump();
  // "bold" started at column 4 of the fourth row and is four cells long, so the cursor rests at
  // column 8.
  EXPECT_EQ(p.screen().cursor().row, 3);
  EXPECT_EQ(p.screen().cursor().col, 8);
  EXPECT_EQ(p.colour_of_text("plain"), e2e::kColourDefault);
  EXPECT_EQ(p.colour_of_text("red"), e2e::kRed);
  EXPECT_EQ(p.colour_of_text("back"), e2e::kColourDefault);
  // Text whose cells differ in colour gives a value of its own, not the colour of its first cell.
  EXPECT_EQ(p.colour_of_text("red back"), e2e::kColourMixed);
  EXPECT_EQ(p.colour_of_text("bright"), e2e::kBrightYellow);
  EXPECT_EQ(p.colour_of_text("yellow"), e2e::kColourDefault);
  EXPECT_EQ(p.colour_of_text("bold"), e2e::kBrightYellow);   // bold yellow shows bright
  EXPECT_EQ(p.colour_of_text("cut"), e2e::kColourNotFound);  // cleared
  EXPECT_EQ(p.colour_at(1, 0), e2e::kRed);
  // Row 30 lies below the last row of the screen; asking for it must give "not found" and not read
  // past the end.
  EXPECT_EQ(p.colour_at(30, 0), e2e::kColourNotFound);
  EXPECT_EQ(p.bell_count(), 1);
  // The transcript keeps what was cleared, a line per jump.
  EXPECT_EQ(p.transcript(), "plain\nred back\nat 5,3\nbright yellowup\nwill be cut\nbold");
}

TEST(Runner, LargeOutputAllRead) {
  TempDir dir;
  PtyProcess p(dir, shell("yes line | head -n 5000; printf 'THE END'; exit 0"));
  ASSERT_TRUE(p.wait_for_exit().finished) << p.dump();
  // Counted in the transcript, which still holds the lines that have scrolled off the screen.
  EXPECT_EQ(p.count_in_output("line\n"), 5000u);
  // 5000 finished lines and the one holding "THE END" make 5001 rows; 25 stay on the screen and
  // 4976 scroll off.
  EXPECT_EQ(p.screen().scrollback().size(), 5000u - 24u);
  EXPECT_EQ(p.screen_line(24), "THE END");
}

TEST(Runner, TerminalSize) {
  struct Case {
    int rows;
    int cols;
    const char* expected;
  };
  // stty prints rows first, then columns. Two sizes are tried so that a fixed size in the runner
  // could not pass.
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
  // ${HOME-unset} gives "unset" only when HOME does not exist; an empty HOME would print nothing
  // between the brackets.
  RunOptions options = shell(
      "pwd; ls; echo \"[$TERM][$LANG][$LC_ALL][$TZ][$NO_COLOR][${HOME-unset}]\"; "
      "echo \"[$ASAN_OPTIONS]\"");
  options.tz = "Pacific/Auckland";
  options.env = {{"NO_COLOR", "1"}, {"LANG", "C"}};
  options.unset_env = {"HOME"};
  PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_exit().finished);
  // pwd may print the path with symbolic links resolved, so the expected path is resolved too,
  // then cut to the 80 columns of one row.
  std::string real_dir = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(p.screen_line(0), real_dir.substr(0, 80));
  EXPECT_EQ(p.screen_line(1), "SITE.TXT");
  // TERM and LC_ALL are not set by this test: their values come from the runner. The rest come
  // from the options above.
  EXPECT_EQ(p.screen_line(2), "[xterm][C][C][Pacific/Auckland][1][unset]");
  // Searched for within the line, so other sanitizer options may stand beside it.
  EXPECT_NE(p.screen_line(3).find("verify_asan_link_order=0"), std::string::npos);
}

TEST(Runner, KeysReachTheProgramSpacedApart) {
  TempDir dir;
  // Each read takes one line; the terminal's input processing turns the typed CR into the line end
  // that read waits for.
  PtyProcess p(dir, shell("read a; read b; echo \"got:$a:$b\""));
  auto start = std::chrono::steady_clock::now();
  p.send("xyz\r");
  p.send("2\r");
  auto elapsed = std::chrono::steady_clock::now() - start;
  // Only a lower bound is checked, as a loaded machine can make the sends take longer but not
  // shorter.
  EXPECT_GE(elapsed, e2e::kDefaultKeyGap);
  EXPECT_TRUE(p.wait_for_text("got:xyz:2"));
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

TEST(Runner, OutputAfterMarkTellsARedrawFromTheOld) {
  TempDir dir;
  // Each read holds the script until Enter is sent, so the second "menu" cannot appear before the
  // test asks for it.
  PtyProcess p(dir, shell("stty -echo; echo menu; read x; echo menu; read y"));
  ASSERT_TRUE(p.wait_for_text("menu"));
  size_t mark = p.mark();
  // The first "menu" lies before the mark, so this wait has to run out; a search of the whole
  // output would succeed at once.
  EXPECT_FALSE(p.wait_for_output("menu", Millis{300}, mark));
  p.send("\r");
  EXPECT_TRUE(p.wait_for_output("menu", e2e::default_timeout(), mark));
  // Without a start position the count covers the whole output, the first "menu" included.
  EXPECT_EQ(p.count_in_output("menu"), 2u);
  EXPECT_TRUE(p.text_stays_absent("nothing", Millis{100}));
  p.send("\r");
  EXPECT_TRUE(p.wait_for_exit().finished);
}

TEST(Runner, FailedWaitShowsScreenAndRawTail) {
  TempDir dir;
  // The sleep keeps the program alive through the 200 ms wait, so the wait fails by running out of
  // time and not because the program ended.
  PtyProcess p(dir, shell("printf '\\033[31msomething red\\033[0m\\n'; sleep 5"));
  ASSERT_TRUE(p.wait_for_text("something red"));
  ::testing::AssertionResult result = p.wait_for_text("absent", Millis{200});
  EXPECT_FALSE(result);
  std::string message = result.message();
  EXPECT_NE(message.find("\"absent\""), std::string::npos) << message;
  // The message shows the screen with row numbers, and the raw bytes with ESC written as \e, so
  // both the text and its colour codes can be read from a failure.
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
    // exec puts sleep in the shell's place, so the signal ends the very process whose status is
    // checked.
    PtyProcess p(dir, shell("echo ready; exec sleep 30"));
    ASSERT_TRUE(p.wait_for_text("ready"));
    if (c.through_terminal) {
      // Byte 3 is the terminal's interrupt character: the terminal, not the harness, turns it into
      // SIGINT for the foreground process group.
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
  // $$ is the shell itself, so it stops between the two echoes and "after" can appear only once it
  // is resumed.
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
    // Fragments that must each appear in the reported difference; empty where the script puts the
    // modes back.
    std::vector<std::string> mentions;
  };
  // clang-format off
  const Case cases[] = {
      {"stty -echo -icanon min 1 time 0; echo done", false,
       {"c_lflag:", "ICANON off (was on)", "ECHO off (was on)"}},
      {"stty -echo -icanon; stty echo icanon; echo done", true, {}},
      {"stty -opost -icrnl min 0 time 5; echo done", false,
       {"c_oflag: OPOST off", "c_iflag: ICRNL off", "VMIN 0 (was 1)", "VTIME 5 (was 0)"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    PtyProcess p(dir, shell(c.script));
    // The modes are compared only after the exit, when the script can no longer change them.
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
  // "set" is printed after stty has finished, and the read then keeps the script alive, so the
  // modes are sampled while changed.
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
  // 127 is the status shells use for a command that cannot be found; the reason is read from the
  // terminal after the process has ended.
  EXPECT_EQ(p.wait_for_exit().code, 127);
  EXPECT_TRUE(p.wait_for_text("exec failed"));
}

bool process_gone(pid_t pid) {
  // Signal 0 sends nothing and only asks whether the process can be signalled. A zombie still
  // answers, so its state is looked up below.
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may itself hold spaces or a ')', so the last one is
  // taken. In "1234 (sleep) S" it is at index 11 and the state letter at 13.
  size_t close_paren = line.rfind(')');
  // If the process vanishes before the file is read, the line is empty and the answer is false;
  // the caller's next poll then sees it gone.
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
    // For "bg=1234" the text after '=' is "1234"; atoi gives 0 when no digits follow.
    background = static_cast<pid_t>(std::atoi(line.substr(line.find('=') + 1).c_str()));
    // This must stop the test on 0: kill() with pid 0 would signal the test's own process group.
    ASSERT_GT(background, 0);
    EXPECT_FALSE(process_gone(background));
  }
  // A killed process takes a moment to disappear, so it is polled for up to three seconds instead
  // of being checked once.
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
    // Seconds are left out so that the time taken to start does not matter: from 07:08:09 there
    // are 51 seconds before the minute changes.
    RunOptions options = shell("date '+%Y-%m-%d %H:%M'");
    options.fake_time = c.fake_time;
    options.tz = c.tz;
    PtyProcess p(dir, options);
    EXPECT_TRUE(p.wait_for_text(c.expected));
    EXPECT_EQ(p.wait_for_exit().code, 0);
  }
}

// ---------------------------------------------------------------------------
// Frozen clock

TEST(FrozenClockTest, StandsStillUntilTicked) {
  TempDir dir;
  e2e::FrozenClock clock("2031-05-06 07:08:09");
  RunOptions options = shell("date '+%F %T'; read a; date '+%F %T'; read b; date '+%F %T'");
  clock.apply(options);
  PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text("2031-05-06 07:08:09")) << p.dump();
  // A running clock would have reached 07:08:10 by the time the second date runs.
  p.read_for(Millis{1100});  // more than a second of real time
  p.send("\r");
  // The first date is still on the screen, so waiting for the text alone would succeed at once;
  // two occurrences prove the second date ran.
  ASSERT_TRUE(p.wait_until([&] { return p.count_in_output("2031-05-06 07:08:09") == 2; },
                           "the same second again"));
  // The tick comes before the Enter, as the last date runs as soon as its read returns.
  ASSERT_TRUE(clock.tick());
  EXPECT_EQ(clock.now(), "2031-05-06 07:08:10");
  p.send("\r");
  EXPECT_TRUE(p.wait_for_text("2031-05-06 07:08:10")) << p.dump();
  EXPECT_EQ(p.wait_for_exit().code, 0);
}

// ---------------------------------------------------------------------------
// Held FIFO

// Content larger than a pipe's buffer, so the writer blocks on its reader.
std::string feeder_content() {
  std::string text;
  // Every hundredth line starts with '*', so marked line k holds the number 100 * k. The whole
  // text is 128,890 bytes.
  for (int i = 0; i < 20000; ++i) text += (i % 100 == 0 ? "*" : " ") + std::to_string(i) + "\n";
  return text;
}

TEST(HeldFifoTest, EveryOpenReadsTheWholeContent) {
  TempDir dir;
  const std::string content = feeder_content();
  e2e::HeldFifo feeder(dir.file_path("in"), content);
  // Three opens one after the other, as a program reading once per pass does.
  PtyProcess p(dir, shell("for i in 1 2 3; do cat in; done > out; echo done"));
  ASSERT_TRUE(p.wait_for_text("done")) << p.dump();
  EXPECT_EQ(p.wait_for_exit().code, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print the whole of both texts.
  EXPECT_TRUE(dir.read_file("out") == content + content + content);
  EXPECT_EQ(feeder.passes_done(), 3u);
}

TEST(HeldFifoTest, HoldsBlockTheReaderInTurnUntilReleased) {
  TempDir dir;
  const std::string content = feeder_content();
  // Counting marked lines from 0, index 150 is "*15000" and index 180 is "*18000", at bytes 93,890
  // and 114,890. They are listed in the order the reader meets them.
  const std::vector<size_t> holds = {e2e::offset_of_line(content, '*', 150),
                                     e2e::offset_of_line(content, '*', 180)};
  ASSERT_EQ(content.compare(holds[0], 7, "*15000\n"), 0);
  e2e::HeldFifo fifo(dir.file_path("in"), content, holds);
  // exec makes cat the process the harness started, so the blocked read is looked for in the
  // reader itself.
  PtyProcess p(dir, shell("exec cat in > out"));
  for (size_t hold : holds) {
    ASSERT_TRUE(e2e::wait_for_hold(p, fifo)) << p.dump();
    // The reader is blocked on "in", so the same question about another file must be answered no.
    EXPECT_FALSE(p.blocked_reading(dir.file_path("out")));
    // cat writes out what it has read before it reads again.
    EXPECT_TRUE(dir.read_file("out") == content.substr(0, hold)) << "hold at " << hold;
    // The first release lets the reader run on to the second hold, the second one to the end of
    // the content.
    fifo.release();
  }
  EXPECT_EQ(p.wait_for_exit().code, 0) << p.dump();
  EXPECT_TRUE(dir.read_file("out") == content);
}

TEST(HeldFifoTest, StopsWhetherOrNotAReaderCame) {
  TempDir dir;
  { e2e::HeldFifo never_opened(dir.file_path("a"), "text\n"); }
  {
    // The hold after 10 bytes leaves the feeder in the middle of a pass when the block ends.
    e2e::HeldFifo held(dir.file_path("b"), feeder_content(), {10});
    PtyProcess p(dir, shell("exec cat b > /dev/null"));
    ASSERT_TRUE(p.wait_until([&] { return held.holding(); }, "the hold"));
  }  // the program is killed, then the feeder stops
  // Reaching this line is the check: a feeder that could not stop would hang in its destructor
  // above.
  SUCCEED();
}

}  // namespace
