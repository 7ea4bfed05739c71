// Signals against the real program in a pseudo-terminal: inputs that never
// end or never open, a file-size limit, every terminating signal, output that
// nobody reads, and closed standard streams. Whatever happens, the first
// signal ends the program by that signal with the terminal given back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

using e2e::case_name;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::Millis;

// A program ended by a signal takes a fraction of a second to go; this leaves
// a loaded machine room.
constexpr Millis kPromptly{3000};

std::string read_proc(pid_t pid, const char* name) {
  return read_text("/proc/" + std::to_string(pid) + "/" + name);
}

// Processor time the process has used, seconds.
double cpu_seconds(pid_t pid) {
  const std::string stat = read_proc(pid, "stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// True while the process sleeps inside the system call `number` (from
// /proc/PID/syscall, or the kernel function it waits in).
bool blocked_in(pid_t pid, long number, const char* wait_channel) {
  const std::string call = read_proc(pid, "syscall");
  if (!call.empty() && std::isdigit(static_cast<unsigned char>(call[0]))) {
    return std::stol(call) == number;
  }
  return read_proc(pid, "wchan").find(wait_channel) != std::string::npos;
}

// The program under sh with no core dumps (several of the signals dump core),
// after the shell commands `setup` ("ulimit -f 4; ", "trap '' 1; ").
e2e::RunOptions without_core_dumps(const std::string& setup = "") {
  e2e::RunOptions options = e2e::example_clock();
  options.program = "/bin/sh";
  options.args = {"-c", "ulimit -c 0; " + setup + "exec \"$0\"", GPSALM_BINARY};
  return options;
}

// ---------------------------------------------------------------- endless inputs

// What stands in the way: an input that never ends, or a FIFO whose other end
// nobody opens (the program waits in open, as cat does).
enum class Obstacle { endless, fifo };
enum class Scene { start_up, summary, export_prn };

struct InputCase {
  const char* name;
  const char* file;
  Obstacle obstacle;
  Scene scene;
  bool ctrl_c;  // typed Ctrl-C; otherwise SIGTERM sent
};

const InputCase kInputCases[] = {
    {"AlmanacFromDevZero", "ALMANAC.TXT", Obstacle::endless, Scene::start_up, false},
    {"AlmanacFromDevZeroCtrlC", "ALMANAC.TXT", Obstacle::endless, Scene::start_up, true},
    {"Sp3FromDevZeroKey8", "sp3.txt", Obstacle::endless, Scene::summary, false},
    {"Sp3FromDevZeroKey9", "sp3.txt", Obstacle::endless, Scene::export_prn, true},
    {"AlmanacFifo", "ALMANAC.TXT", Obstacle::fifo, Scene::start_up, true},
    {"SiteFifo", "SITE.TXT", Obstacle::fifo, Scene::start_up, false},
    {"Sp3FifoKey8", "sp3.txt", Obstacle::fifo, Scene::summary, true},
    {"Sp3FifoKey9", "sp3.txt", Obstacle::fifo, Scene::export_prn, false},
    {"SummaryFileFifo", "SUMM_LLA.CSV", Obstacle::fifo, Scene::summary, true},
    {"ExportFileFifo", "DIFF_XYZ.CSV", Obstacle::fifo, Scene::export_prn, false},
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class SignalsInputE2e : public ::testing::TestWithParam<InputCase> {};

TEST_P(SignalsInputE2e, TheFirstSignalEndsTheProgram) {
  const InputCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const std::string path = dir.file_path(c.file);
  std::remove(path.c_str());
  if (c.obstacle == Obstacle::endless) {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  } else {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  e2e::PtyProcess p(dir, e2e::example_clock());
  const size_t from = p.mark();
  if (c.scene != Scene::start_up) {
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    p.send(c.scene == Scene::summary ? "8" : "9");
    // Key 9 opens sp3.txt before its prompt: a FIFO there holds it before.
    const bool prompted = !(c.obstacle == Obstacle::fifo && std::string(c.file) == "sp3.txt");
    if (c.scene == Scene::export_prn && prompted) {
      ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
      p.send("5\r");
    }
  }
  // Caught in the loop or the open.
  if (c.obstacle == Obstacle::endless) {
    const double before = cpu_seconds(p.pid());
    ASSERT_TRUE(p.wait_until([&] { return cpu_seconds(p.pid()) > before + 0.2; },
                             "the program reading its endless input"))
        << p.dump();
  } else {
    ASSERT_TRUE(p.wait_until([&] { return blocked_in(p.pid(), SYS_openat, "partner"); },
                             "the program waiting in the FIFO's open"))
        << p.dump();
  }
  const int expected = c.ctrl_c ? SIGINT : SIGTERM;
  if (c.ctrl_c) {
    p.send("\x03");
  } else {
    p.send_signal(SIGTERM);
  }
  const e2e::ExitStatus s = p.wait_for_exit(kPromptly);
  ASSERT_TRUE(s.finished) << "one signal did not end it\n" << p.dump();
  EXPECT_FALSE(s.exited) << s.describe() << p.dump();
  EXPECT_EQ(s.signal, expected) << s.describe();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  // The signal's path, not a missing or unopenable file.
  EXPECT_EQ(p.transcript().find("File Not Found", from), std::string::npos) << p.dump();
  EXPECT_EQ(p.transcript().find("Could not open", from), std::string::npos) << p.dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsInputE2e, ::testing::ValuesIn(kInputCases),
                         case_name<InputCase>);

// ---------------------------------------------------------------- a file-size limit

// The benchmark pair's reports against a file-size limit set by the shell,
// SIGXFSZ left as it comes: the limit is the full disk it stands for.
struct LimitCase {
  const char* name;
  const char* key;
  int limit_blocks;  // ulimit -f, 512-byte blocks
  const char* file;
  const char* message;
};

const LimitCase kLimitCases[] = {
    {"Summary", "8", 4, "SUMM_LLA.CSV", "Could not write SUMM_LLA.CSV, aborting program"},
    {"Export", "9", 32, "DIFF_XYZ.CSV", "Could not write DIFF_XYZ.CSV, aborting program"},
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class SignalsFileSizeLimitE2e : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SignalsFileSizeLimitE2e, IsReportedAsAFullDiskWithWholeRows) {
  const LimitCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_bench_set(dir));
  e2e::PtyProcess p(dir, without_core_dumps("ulimit -f " + std::to_string(c.limit_blocks) + "; "));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const size_t from = p.mark();
  p.send(c.key);
  if (c.key[0] == '9') {
    ASSERT_TRUE(p.wait_for_output(kPrnPrompt, e2e::default_timeout(), from)) << p.dump();
    p.send("5\r");
  }
  const e2e::ExitStatus s = p.wait_for_exit();
  ASSERT_TRUE(s.finished) << p.dump();
  EXPECT_TRUE(s.exited && s.code == 1) << s.describe() << p.dump();
  EXPECT_NE(p.transcript().find(c.message, from), std::string::npos) << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  const std::string text = dir.read_file(c.file).value_or("");
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), static_cast<size_t>(c.limit_blocks) * 512);
  EXPECT_EQ(text.back(), '\n') << "a torn row at the end of " << c.file;
  // Every complete line has all its fields: 13 in a summary row, 4 in an export row.
  std::istringstream lines(text);
  const std::regex row(c.key[0] == '8'
                           ? R"( *[0-9]+(, +-?[0-9]+\.[0-9]{2}){12})"
                           : R"([A-Z][a-z]{2} .{20},(-?[0-9]+\.[0-9]{6},){2}-?[0-9]+\.[0-9]{6})");
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, row)) ++rows;
  }
  EXPECT_GT(rows, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsFileSizeLimitE2e, ::testing::ValuesIn(kLimitCases),
                         case_name<LimitCase>);

// ---------------------------------------------------------------- every terminating signal

struct SignalCase {
  std::string name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// Every signal whose default action ends the program or dumps core.
std::vector<SignalCase> terminating_signals() {
  // clang-format off
  std::vector<SignalCase> cases = {
      {"Hup", SIGHUP},   {"Int", SIGINT},       {"Quit", SIGQUIT},   {"Pipe", SIGPIPE},
      {"Alrm", SIGALRM}, {"Term", SIGTERM},     {"Usr1", SIGUSR1},   {"Usr2", SIGUSR2},
      {"Vtalrm", SIGVTALRM}, {"Prof", SIGPROF}, {"Xcpu", SIGXCPU},   {"Xfsz", SIGXFSZ},
      {"Io", SIGIO},     {"Sys", SIGSYS},       {"Trap", SIGTRAP},
#ifdef SIGPWR
      {"Pwr", SIGPWR},
#endif
#ifdef SIGSTKFLT
      {"Stkflt", SIGSTKFLT},
#endif
  };
  // clang-format on
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    cases.push_back({"Rt" + std::to_string(s - SIGRTMIN), s});
  }
  return cases;
}

class SignalsTerminatingE2e : public ::testing::TestWithParam<SignalCase> {};

// At the menu and in the live display, each ends the program by itself (a
// shell shows 128 + N) with the terminal given back.
TEST_P(SignalsTerminatingE2e, EndsByTheSignalWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live display" : "menu");
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::PtyProcess p(dir, without_core_dumps());
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    if (live) {
      ASSERT_TRUE(e2e::press(p, "1", " SV's")) << p.dump();
    }
    p.send_signal(c.signal);
    const e2e::ExitStatus s = p.wait_for_exit(kPromptly);
    ASSERT_TRUE(s.finished) << p.dump();
    EXPECT_FALSE(s.exited) << s.describe();
    EXPECT_EQ(s.signal, c.signal) << s.describe();
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
    // No colour left in force for the shell.
    const std::string& raw = p.raw_output();
    EXPECT_GT(raw.rfind("\x1b[0m") + 1, raw.rfind("\x1b[9") + 1)
        << e2e::escape_bytes(raw.substr(raw.size() > 200 ? raw.size() - 200 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsTerminatingE2e, ::testing::ValuesIn(terminating_signals()),
                         case_name<SignalCase>);

// ---------------------------------------------------------------- output nobody reads

// Standard output on a pipe that is full and never read: the program blocks
// in its first write, and the first SIGTERM still ends it, the interactive
// program and a command alike.
struct BlockedOutputCase {
  const char* name;
  std::vector<const char*> args;  // after the program's name
};

const BlockedOutputCase kBlockedOutputCases[] = {
    {"Interactive", {}},
    {"SkyCommand", {"sky", "--at", "2026-12-24 12:00:00"}},
};

void PrintTo(const BlockedOutputCase& c, std::ostream* out) { *out << c.name; }

class SignalsBlockedOutputE2e : public ::testing::TestWithParam<BlockedOutputCase> {};

TEST_P(SignalsBlockedOutputE2e, TheFirstSignalEndsAProgramBlockedInAWrite) {
  const BlockedOutputCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  while (write(out[1], filler.data(), filler.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(fcntl(out[1], F_SETFL, 0), 0);
  std::vector<char*> argv{const_cast<char*>(GPSALM_BINARY)};
  for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(null, 2);
    close(out[0]);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(dir.path().c_str()) == 0) execv(GPSALM_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]);
  // Waits on the condition, a tenth of a millisecond at a time.
  auto wait_for = [&](const auto& done, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + e2e::scaled(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  };
  const bool blocked =
      wait_for([&] { return blocked_in(pid, SYS_write, "pipe_write"); }, e2e::default_timeout());
  int status = 0;
  bool ended = false;
  if (blocked) {
    kill(pid, SIGTERM);
    ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kPromptly);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  ASSERT_TRUE(blocked) << "the program never blocked in a write to the full pipe";
  ASSERT_TRUE(ended) << "one SIGTERM did not end a program blocked in a write";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsBlockedOutputE2e, ::testing::ValuesIn(kBlockedOutputCases),
                         case_name<BlockedOutputCase>);

// A report that nobody reads: DIFF_XYZ.CSV is a FIFO whose reader holds it
// open and never reads, its buffer one page, so key 9 blocks in the write of
// its rows. One SIGINT ends the program, which gives that file up instead of
// blocking again on it as it ends.
TEST(SignalsBlockedReportE2e, OneSignalEndsAProgramBlockedWritingAReport) {
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const std::string report = dir.file_path("DIFF_XYZ.CSV");
  ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
  const int reader = open(report.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  e2e::PtyProcess p(dir, e2e::example_clock());
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  p.send("5\r");  // 96 rows, some 5 kB
  ASSERT_TRUE(p.wait_until([&] { return p.blocked_writing(report); },
                           "the program blocked writing DIFF_XYZ.CSV"))
      << p.dump();
  p.send("\x03");
  const e2e::ExitStatus s = p.wait_for_exit(kPromptly);
  close(reader);
  ASSERT_TRUE(s.finished) << "one Ctrl-C did not end it\n" << p.dump();
  EXPECT_TRUE(s.ended_by_signal(SIGINT)) << s.describe() << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

// ---------------------------------------------------------------- signals it came with ignored

// Started with a terminating signal ignored (nohup, `trap '' HUP INT` before
// exec, a shell's background job), the program keeps it ignored: the signal
// leaves it at the menu, and ESC ends it as usual.
const SignalCase kIgnoredCases[] = {
    {"Hup", SIGHUP}, {"Int", SIGINT}, {"Quit", SIGQUIT}, {"Term", SIGTERM}};

class SignalsIgnoredE2e : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalsIgnoredE2e, AnIgnoredSignalLeavesTheProgramRunning) {
  const SignalCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  e2e::PtyProcess p(dir, without_core_dumps("trap '' " + std::to_string(c.signal) + "; "));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  // An ignored signal is dropped as it is sent, so the ESC that follows comes
  // after it: a program that took the signal would end by it instead.
  p.send_signal(c.signal);
  p.send("\x1b");
  const e2e::ExitStatus s = p.wait_for_exit();
  ASSERT_TRUE(s.finished) << p.dump();
  EXPECT_TRUE(s.exited && s.code == 0) << s.describe() << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsIgnoredE2e, ::testing::ValuesIn(kIgnoredCases),
                         case_name<SignalCase>);

// ---------------------------------------------------------------- closed standard streams

struct ClosedCase {
  const char* name;
  const char* redirections;
};

const ClosedCase kClosedCases[] = {
    {"Input", "<&-"},
    {"AllThree", "<&- >&- 2>&-"},
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class SignalsClosedStreamsE2e : public ::testing::TestWithParam<ClosedCase> {};

// Closed input is the end of input, as /dev/null is: the program ends at once.
TEST_P(SignalsClosedStreamsE2e, ClosedInputEndsTheProgram) {
  const ClosedCase& c = GetParam();
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  // The real clock: libfaketime opens files of its own as the program
  // starts, which would take the closed numbers first.
  e2e::RunOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", std::string("exec \"$0\" ") + c.redirections, GPSALM_BINARY};
  e2e::PtyProcess p(dir, options);
  const e2e::ExitStatus s = p.wait_for_exit();
  ASSERT_TRUE(s.finished) << "still running with input closed\n" << p.dump();
  EXPECT_TRUE(s.exited && s.code == 0) << s.describe();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsClosedStreamsE2e, ::testing::ValuesIn(kClosedCases),
                         case_name<ClosedCase>);

}  // namespace
