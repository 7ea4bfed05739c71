// The signal handlers call only async-signal-safe functions.
//
// clang-tidy 14's signal-handler check (cert-sig30-c) looks at C code only,
// and there only at handlers given to signal(), so it cannot see these. The
// handlers therefore live in one file of their own,
// src/platform/signal_handlers.cpp, holding nothing but what runs in a
// handler; this test compiles it alone and fails on every function the
// object file calls that is not on POSIX's list of async-signal-safe
// functions. A second case plants a printf in a handler and expects the check
// to catch it, so the check is known to be able to fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/whole_files.h"

namespace {

const std::string kSourceDir = GPSALM_SOURCE_DIR;
const std::string kHandlersFile = kSourceDir + "/src/platform/signal_handlers.cpp";

// POSIX.1-2017, System Interfaces 2.4.3: the functions a signal handler may call.
const std::set<std::string>& async_signal_safe() {
  // clang-format off
  static const std::set<std::string> names = {
      "_Exit", "_exit", "abort", "accept", "access", "aio_error", "aio_return", "aio_suspend",
      "alarm", "bind", "cfgetispeed", "cfgetospeed", "cfsetispeed", "cfsetospeed", "chdir",
      "chmod", "chown", "clock_gettime", "close", "connect", "creat", "dup", "dup2", "execl",
      "execle", "execv", "execve", "faccessat", "fchdir", "fchmod", "fchmodat", "fchown",
      "fchownat", "fcntl", "fdatasync", "fexecve", "ffs", "fork", "fstat", "fstatat", "fsync",
      "ftruncate", "futimens", "getegid", "geteuid", "getgid", "getgroups", "getpeername",
      "getpgrp", "getpid", "getppid", "getsockname", "getsockopt", "getuid", "htonl", "htons",
      "kill", "link", "linkat", "listen", "longjmp", "lseek", "lstat", "memccpy", "memchr",
      "memcmp", "memcpy", "memmove", "memset", "mkdir", "mkdirat", "mkfifo", "mkfifoat", "mknod",
      "mknodat", "ntohl", "ntohs", "open", "openat", "pause", "pipe", "poll", "pselect",
      "pthread_kill", "pthread_self", "pthread_sigmask", "raise", "read", "readlink",
      "readlinkat", "recv", "recvfrom", "recvmsg", "rename", "renameat", "rmdir", "select",
      "sem_post", "send", "sendmsg", "sendto", "setgid", "setpgid", "setsid", "setsockopt",
      "setuid", "shutdown", "sigaction", "sigaddset", "sigdelset", "sigemptyset", "sigfillset",
      "sigismember", "siglongjmp", "signal", "sigpause", "sigpending", "sigprocmask", "sigqueue",
      "sigset", "sigsuspend", "sleep", "sockatmark", "socket", "socketpair", "stat", "stpcpy",
      "stpncpy", "strcat", "strchr", "strcmp", "strcpy", "strcspn", "strlen", "strncat",
      "strncmp", "strncpy", "strnlen", "strpbrk", "strrchr", "strspn", "strstr", "strtok_r",
      "symlink", "symlinkat", "tcdrain", "tcflow", "tcflush", "tcgetattr", "tcgetpgrp",
      "tcsendbreak", "tcsetattr", "tcsetpgrp", "time", "timer_getoverrun", "timer_gettime",
      "timer_settime", "times", "umask", "uname", "unlink", "unlinkat", "utime", "utimensat",
      "utimes", "wait", "waitpid", "write",
      // Not calls of the program's own choosing: errno's address (a handler
      // saves and restores errno), the linker's offset table, and the stack
      // protector's abort.
      "__errno_location", "_GLOBAL_OFFSET_TABLE_", "__stack_chk_fail"};
  // clang-format on
  return names;
}

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

class SignalSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gpsalm-signal-safety-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The functions and objects the file's object code takes from elsewhere,
  // compiled with `optimisation`; `*error` gets the compiler's complaint.
  std::vector<std::string> undefined_symbols(const std::string& source,
                                             const std::string& optimisation, std::string* error) {
    const char* cxx = std::getenv("CXX");
    const std::string object = dir_ + "/handlers" + optimisation + ".o";
    const std::string compile = std::string(cxx != nullptr && *cxx != '\0' ? cxx : "c++") +
                                " -std=c++20 " + optimisation + " -I '" + kSourceDir +
                                "/src' -c '" + source + "' -o '" + object + "' 2>&1";
    *error = run(compile);
    std::vector<std::string> names;
    std::istringstream lines(run("nm -u --format=posix '" + object + "' 2>&1"));
    for (std::string line; std::getline(lines, line);) {
      const std::string name = line.substr(0, line.find(' '));
      if (!name.empty()) names.push_back(name.substr(0, name.find('@')));  // write@GLIBC_2.2.5
    }
    return names;
  }

  // The calls of `source` that are not async-signal-safe, at -O0 and -O2.
  ::testing::AssertionResult only_safe_calls(const std::string& source) {
    std::set<std::string> unsafe;
    for (const char* optimisation : {"-O0", "-O2"}) {
      std::string error;
      const std::vector<std::string> names = undefined_symbols(source, optimisation, &error);
      if (names.empty()) {
        return ::testing::AssertionFailure() << source << " did not compile: " << error;
      }
      for (const std::string& name : names) {
        if (async_signal_safe().count(name) == 0) unsafe.insert(name);
      }
    }
    if (unsafe.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << source << " calls what a signal handler must not:";
    for (const std::string& name : unsafe) result << " " << name;
    return result;
  }

  std::string dir_;
};

TEST_F(SignalSafety, HandlersCallOnlyAsyncSignalSafeFunctions) {
  EXPECT_TRUE(only_safe_calls(kHandlersFile));
}

TEST_F(SignalSafety, APrintfPlantedInAHandlerIsCaught) {
  std::string text = read_text(kHandlersFile);
  const std::string handler = "void on_terminating_signal(int signal_number) {";
  const size_t at = text.find(handler);
  ASSERT_NE(at, std::string::npos) << "no on_terminating_signal in " << kHandlersFile;
  text.insert(at + handler.size(), "\n  printf(\"signal %d\\n\", signal_number);");
  text.insert(0, "#include <stdio.h>\n");
  const std::string planted = dir_ + "/planted.cpp";
  write_text(planted, text);
  const ::testing::AssertionResult result = only_safe_calls(planted);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("printf"), std::string::npos) << result.message();
}

// Every handler the program installs is one of that file's: no other code
// can end up running in a handler.
TEST_F(SignalSafety, EveryHandlerInstalledComesFromTheHandlersFile) {
  std::set<std::string> handlers;
  const std::string header = read_text(kSourceDir + "/src/platform/signal_handlers.h");
  const std::regex declared(R"(void (on_\w+)\()");
  for (std::sregex_iterator it(header.begin(), header.end(), declared), end; it != end; ++it) {
    handlers.insert((*it)[1]);
  }
  ASSERT_GE(handlers.size(), 4u);
  const std::regex installed(
      R"((?:sa_handler|sa_sigaction)\s*=\s*(\w+)|\binstall\(\s*[\w+]+\s*,\s*(\w+)|\bsignal\(\s*\w+\s*,\s*(\w+)\))");
  const std::string listing = run("ls '" + kSourceDir + "'/src/*/*.cpp");
  std::istringstream files(listing);
  int installs = 0;
  for (std::string file; std::getline(files, file);) {
    const std::string text = read_text(file);
    for (std::sregex_iterator it(text.begin(), text.end(), installed), end; it != end; ++it) {
      std::string name;
      for (size_t group = 1; group <= 3 && name.empty(); ++group) name = (*it)[group];
      ++installs;
      const bool allowed = handlers.count(name) == 1 || name == "SIG_DFL" || name == "SIG_IGN" ||
                           name == "handler";  // the install helper's parameter
      EXPECT_TRUE(allowed) << file << " installs " << name
                           << ", which is not a handler of signal_handlers.h";
    }
  }
  EXPECT_GT(installs, 0);
}

}  // namespace
