// The command line of the commands for scripts: `gpsalm summary`, `gpsalm xyz
// PRN...`, `gpsalm sky`, `gpsalm plan`, `gpsalm passes` and `gpsalm accuracy
// FILE...`, with their options, read into a request; and the interactive
// program's: no command, only the input options (-C DIR, --almanac, --site,
// --sp3), which every command takes too, before its name or after it.
#pragma once
#include <string>
#include <vector>

#include "input/input_files.h"
#include "platform/clock.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "shell/accuracy_command.h"

enum class CommandKind { summary, xyz, sky, plan, passes, accuracy };


struct CommandRequest {
  CommandKind kind = CommandKind::summary;
  std::string directory;  // -C DIR: where the inputs are read and the reports written; empty: here
  InputNames inputs;      // --almanac, --site, --sp3: the files read (relative ones in -C DIR)
  int year = 0;           // --year (summary, xyz); 0: the year of sp3.txt's first epoch
  std::vector<int> prns;  // xyz, in the order given, each 1 to 32
  bool at_given = false;  // sky, plan and passes --at
  ClockReading at{};      // --at: the PC-clock time to show, or to start from
  bool csv = false;       // sky --csv
  int hours = kDefaultPlanHours;  // plan and passes --hours, 1 to kMaximumPlanHours
  // --mask, whole degrees 0 to 60: plan's and passes' elevation mask
  // (default 10); sky's for the CSV's masked column (default 0).
  int mask = kDefaultMaskDegrees;
  bool include_unhealthy = false;  // plan and passes --include-unhealthy
  int window_hours = 0;            // plan --window, 1 to hours - 1; 0: default_window_hours
  // sky, plan and passes --horizon FILE: the site's horizon (empty:
  // HORIZON.TXT when the folder has one).
  std::string horizon_file;
  AccuracyRequest accuracy;  // accuracy's options and files
};

// Exit codes of the commands.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // an input the program refuses, a report file
inline constexpr int kExitUsage = 2;    // an argument the program cannot take

struct ParsedCommandLine {
  // True when `request` is to be run; otherwise the program prints `text`
  // and ends with `exit_code`: the help or the version on standard output
  // (0), or a usage error as one line on standard error (kExitUsage).
  bool run = false;
  // With `run`: no command was named, only input options; the interactive
  // program is to start with request's directory and inputs.
  bool interactive = false;
  CommandRequest request;
  int exit_code = kExitSuccess;
  std::string text;  // ends with a line feed
};

// Reads argv (argv[0] is the program) of a program started with arguments.
// Never prints and never ends the program. -C, --almanac, --site and --sp3
// may stand before the command's name or after it (`gpsalm --almanac a.al3
// plan` is `gpsalm plan --almanac a.al3`), each once in all; accuracy, which
// takes its files as FILE..., refuses the three names.
ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// A number of the command line, read as the prompts read theirs: decimal
// digits alone, leading zeros allowed ("012" is 12, "08" is 8), no sign, no
// blank, no other base. True, with *value set, when `text` is one from
// `first` to `last`; false, with *value untouched, otherwise.
bool read_decimal_argument(const std::string& text, int first, int last, int* value);

// A PC-clock time written 'YYYY-MM-DD HH:MM:SS' (a real date, hours 0 to 23,
// minutes and seconds 0 to 59). False, with *reading untouched, for any other text.
bool parse_clock_text(const std::string& text, ClockReading* reading);
