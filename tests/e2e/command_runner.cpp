// Running a program without a terminal: fork, redirect, exec, wait.
#include "e2e/command_runner.h"
#include "e2e/child_environment.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/whole_files.h"

namespace e2e {

namespace {

// Forks one child per run with its output sent to two temporary files, waits for it, then reads
// those files into the result. Using files rather than pipes means a child that prints a lot can't
// block on a full pipe while the parent sits in waitpid. Argument and environment arrays are built
// before the fork, so the child only redirects, changes directory, arms its time limit and
// executes.
constexpr std::chrono::seconds kRunLimit{120};

std::vector<std::string> environment(const CommandOptions& options, const std::string& home) {
  ChildEnvironment env(home, options.tz);
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
    env.keep(name);
  }
  if (!options.fake_time.empty()) {
    env.put_fake_time(options.fake_time);
    env.allow_preloaded_faketime();
  }
  for (const auto& var : options.env) env.put(var.first, var.second);
  return env.entries();
}

// A file for one of the child's outputs, outside its working directory.
int output_file(std::string* path) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkstemp overwrites the six X's in place, so the string holds
  // the real path afterwards.
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/gpsalm_command_XXXXXX";
  const int fd = mkstemp(pattern.data());
  *path = pattern;
  return fd;
}

}  // namespace

// A run stopped by the time limit reads "ended by signal 14" on Linux, followed by whatever it had
// printed.
std::string CommandResult::describe() const {
  std::string text =
      exited ? "exit code " + std::to_string(code) : "ended by signal " + std::to_string(signal);
  return text + "\n--- standard output:\n" + escape_bytes(out) + "\n--- standard error:\n" +
         escape_bytes(err);
}

CommandResult run_command(const std::string& dir, const CommandOptions& options) {
  CommandResult result;
  std::string out_path;
  std::string err_path;
  const int out_fd = output_file(&out_path);
  const int err_fd = output_file(&err_path);
  int input[2] = {-1, -1};
  // Close-on-exec keeps the pipe's write end out of the program; dup2 clears that flag on the copy
  // at descriptor 0.
  if (out_fd < 0 || err_fd < 0 || pipe2(input, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot set up the run's files";
    return result;
  }
  std::vector<std::string> env = environment(options, dir);
  std::vector<std::string> words = {options.program};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of `words`, which must not change or grow before exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& var : env) envp.push_back(var.data());
  envp.push_back(nullptr);
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(scaled(kRunLimit));

  const pid_t pid = fork();
  if (pid == 0) {
    switch (options.input) {
      case StandardInput::silent_pipe: dup2(input[0], 0); break;
      case StandardInput::dev_null: {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(null);
        break;
      }
      case StandardInput::closed: close(0); break;
    }
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A pending alarm survives exec: a hung program ends by SIGALRM.
    alarm(static_cast<unsigned>(limit.count()));
    // execvp searches the PATH found in `environ`, so the child's environment is installed first.
    // A program given with a slash needs no search.
    if (options.program.find('/') == std::string::npos) {
      environ = envp.data();
      execvp(argv[0], argv.data());
    } else {
      execve(argv[0], argv.data(), envp.data());
    }
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  close(input[0]);
  int status = 0;
  // A signal caught by the parent can interrupt the wait, which is then retried.
  while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(input[1]);  // only now: the input stayed open, with nothing in it, for the whole run
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
  } else if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  close(out_fd);
  close(err_fd);
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return result;
}

}  // namespace e2e
