// Runs a program as a script or cron runs it: no terminal, standard output
// and standard error read apart, standard input closed, /dev/null, or a pipe
// that stays open and never delivers a byte (a key wait there would block, and
// the run would end by its time limit instead of by itself).
//
//   e2e::CommandOptions options;
//   options.args = {"summary", "-C", dir.path()};
//   e2e::CommandResult r = e2e::run_command(dir, options);
//   EXPECT_EQ(r.code, 0) << r.describe();
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_harness.h"

namespace e2e {

enum class StandardInput { silent_pipe, dev_null, closed };

struct CommandOptions {
  std::string program = GPSALM_BINARY;  // a name without '/' is looked up on PATH
  std::vector<std::string> args;        // after argv[0]
  StandardInput input = StandardInput::silent_pipe;
  // "YYYY-MM-DD hh:mm:ss": libfaketime's clock, as RunOptions::fake_time. Empty: the real clock.
  std::string fake_time;
  std::string tz = "UTC";
  std::vector<std::pair<std::string, std::string>> env;  // added last
};

struct CommandResult {
  bool exited = false;  // ended through exit(); else by `signal`
  int code = -1;
  int signal = 0;
  std::string out;  // standard output
  std::string err;  // standard error
  std::string describe() const;
};

// Runs the program in `dir` and waits for it to end; a run that takes longer
// than two minutes (times GPSALM_E2E_TIMEOUT_SCALE) is ended by SIGALRM.
CommandResult run_command(const std::string& dir, const CommandOptions& options);

}  // namespace e2e
