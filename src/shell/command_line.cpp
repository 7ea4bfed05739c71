// The command line, read with CLI11: one command, its options, --help and
// --version. CLI11's own failure output (two lines) and exit codes are turned
// into one line and the exit code 2.
#include "shell/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "common/screen_text.h"
#include "orbit/calendar.h"
#include "shell/startup.h"
#include "sky/plan_windows.h"
#include "sp3/xyz_export.h"

#ifndef GPSALM_VERSION
// Used when the build defines no version. A definition from the build must be a string literal,
// since it is joined to "gpsalm " by literal concatenation.
#define GPSALM_VERSION "unknown"
#endif

namespace {

constexpr const char* kCommandNames[] = {"summary", "xyz", "sky", "plan", "passes", "accuracy"};

bool known_command(const char* word) {
  for (const char* name : kCommandNames) {
    if (std::strcmp(word, name) == 0) return true;
  }
  return false;
}

ParsedCommandLine usage_error(const std::string& message) {
  ParsedCommandLine parsed;
  parsed.exit_code = kExitUsage;
  // The words of the command line as the screen shows file text: a line
  // break or an escape code in them is a '?', so the message stays one line.
  parsed.text = "gpsalm: " + screen_text(message) + "\n";
  return parsed;
}

// `count` digits at text[at], as a number; -1 when they are not all digits.
int digits_at(const std::string& text, size_t at, size_t count) {
  // The caller must make sure that at + count stays within the text. With the two or four digits
  // asked for here the value can't overflow, and -1 can't be mistaken for a number because no sign
  // is accepted.
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// True when `text` is a decimal number from `first` to `last` (the checks).
bool whole_number_in(const std::string& text, int first, int last) {
  int value = 0;
  return read_decimal_argument(text, first, last, &value);
}

// The check functions follow CLI11's rule for validators: an empty string accepts the text,
// anything else is the message shown to the user.
std::string check_prn(const std::string& text) {
  if (whole_number_in(text, kFirstXyzPrn, kLastXyzPrn)) return {};
  return "'" + text + "' is not a PRN from 1 to 32";
}

std::string check_year(const std::string& text) {
  if (whole_number_in(text, kFirstPcYear, kLastPcYear)) return {};
  return "'" + text + "' is not a year from " + std::to_string(kFirstPcYear) + " to " +
         std::to_string(kLastPcYear);
}

// The options every command takes.
void add_directory_option(CLI::App* command, std::string* directory, const char* description) {
  // The option is bound to the caller's string, which must outlive the parse. The emptied
  // validator description keeps CLI11 from adding its own wording to the DIR shown in the help.
  command->add_option("-C", *directory, description)
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
}

// A numeric option is taken as its text, checked by `check` and converted
// by the same decimal rule: CLI11's own conversion would read "010" as 8.
CLI::Option* add_number_option(CLI::App* command, const char* name, int* value, int first, int last,
                               std::string (*check)(const std::string&), const char* description) {
  return command
      ->add_option_function<std::string>(
          name,
          [value, first, last](const std::string& text) {
            read_decimal_argument(text, first, last, value);
          },
          description)
      ->check(CLI::Validator(check, "", ""));
}

void add_year_option(CLI::App* command, int* year) {
  add_number_option(command, "--year", year, kFirstPcYear, kLastPcYear, check_year,
                    "Resolve the almanac's 10-bit weeks with YEAR\n"
                    "(1999 to 2036), as the menu does with the PC\n"
                    "clock's year (default: the year of sp3.txt's\n"
                    "first epoch)")
      ->type_name("YEAR");
}

constexpr const char* kReportDirectory =
    "Read the inputs in DIR (relative names of\n"
    "--almanac, --site, --sp3 too) and append the\n"
    "report there (default: the current folder)";
constexpr const char* kSkyDirectory =
    "Read the inputs in DIR (relative names of\n"
    "--almanac, --site too; default: the current\n"
    "folder)";
constexpr const char* kProgramDirectory =
    "Change to DIR first: read the inputs there\n"
    "(relative names of --almanac, --site, --sp3 too)\n"
    "and write the reports there";

// ---------------------------------------------------------------- input options

// The options that name the input files, taken by the interactive program
// and by every command but accuracy, before the command's name or after it.
constexpr const char* kInputNameOptions[] = {"--almanac", "--site", "--sp3"};

std::string check_file_name(const std::string& text) {
  if (text.empty()) return "the file name is empty";
  return {};
}

// --almanac, --site and --sp3 on `command`, into `names`.
void add_input_name_options(CLI::App* command, InputNames* names) {
  command
      ->add_option("--almanac", names->almanac,
                   "Read the almanac (YUMA or SEM) from FILE\ninstead of ALMANAC.TXT")
      ->type_name("FILE")
      ->check(CLI::Validator(check_file_name, "", ""));
  command->add_option("--site", names->site, "Read the site from FILE instead of SITE.TXT")
      ->type_name("FILE")
      ->check(CLI::Validator(check_file_name, "", ""));
  command->add_option("--sp3", names->sp3, "Read the precise orbits from FILE instead\nof sp3.txt")
      ->type_name("FILE")
      ->check(CLI::Validator(check_file_name, "", ""));
}

// True when `word` is one of the input options (or its "--almanac=FILE" or
// "-CDIR" form), which may stand before the command's name.
bool input_option_word(const std::string& word) {
  if (word.rfind("-C", 0) == 0) return true;
  for (const std::string name : kInputNameOptions) {
    if (word == name || word.rfind(name + "=", 0) == 0) return true;
  }
  return word == "--horizon" || word.rfind("--horizon=", 0) == 0;
}

// The input options given before and after the command's name count as
// one: the line for one given more than once in all, or for a name given
// to accuracy; empty when they are fine. `command` is the command parsed,
// null for none.
std::string check_input_options(const CLI::App& app, const CLI::App* command, bool accuracy) {
  std::vector<std::string> names(std::begin(kInputNameOptions), std::end(kInputNameOptions));
  names.insert(names.begin(), "-C");
  names.push_back("--horizon");
  for (const std::string& name : names) {
    size_t count = app.count(name);
    if (command != nullptr && command->get_option_no_throw(name) != nullptr) {
      count += command->count(name);
    }
    if (count > 1) return name + ": given more than once";
    if (count > 0 && accuracy && name != "-C") {
      return name + ": not taken by accuracy, which reads the files given as FILE...";
    }
  }
  return {};
}

// Checks --at: the text of a PC-clock time in the years the program works in.
std::string check_clock_text(const std::string& text) {
  ClockReading reading{};
  if (!parse_clock_text(text, &reading)) {
    return "'" + text + "' is not a time written 'YYYY-MM-DD HH:MM:SS'";
  }
  if (reading.year < kFirstPcYear || reading.year > kLastPcYear) {
    return "year " + std::to_string(reading.year) + " is outside " + std::to_string(kFirstPcYear) +
           " to " + std::to_string(kLastPcYear);
  }
  return {};
}

std::string check_hours(const std::string& text) {
  // The lower bound is 1, so a plan of no hours can't be requested.
  if (whole_number_in(text, 1, kMaximumPlanHours)) return {};
  return "'" + text + "' is not a whole number of hours from 1 to " +
         std::to_string(kMaximumPlanHours);
}

std::string check_mask(const std::string& text) {
  if (whole_number_in(text, kMinimumMaskDegrees, kMaximumMaskDegrees)) return {};
  return "'" + text + "' is not a whole number of degrees from " +
         std::to_string(kMinimumMaskDegrees) + " to " + std::to_string(kMaximumMaskDegrees);
}

// sky's --mask: the elevation part of the CSV's masked column.
void add_sky_mask_option(CLI::App* sky, CommandRequest* request) {
  add_number_option(sky, "--mask", &request->mask, kMinimumMaskDegrees, kMaximumMaskDegrees,
                    check_mask,
                    "With --csv: the elevation mask of the masked\ncolumn, whole degrees 0 to 60 "
                    "(default 0)")
      ->type_name("DEG");
}

// --horizon FILE of the commands that use the site's horizon.
void add_horizon_option(CLI::App* command, CommandRequest* request) {
  command
      ->add_option("--horizon", request->horizon_file,
                   "The site's horizon, lines of 'azimuth_deg\nelevation_deg' (default: "
                   "HORIZON.TXT when\nthe folder has one)")
      ->type_name("FILE");
}

std::string check_window(const std::string& text) {
  if (whole_number_in(text, 1, kMaximumPlanHours - 1)) return {};
  return "'" + text + "' is not a whole number of hours from 1 to " +
         std::to_string(kMaximumPlanHours - 1);
}

// plan --window H: the best windows' hours, checked against --hours after the
// whole command line is read.
void add_window_option(CLI::App* plan, CommandRequest* request) {
  add_number_option(plan, "--window", &request->window_hours, 1, kMaximumPlanHours - 1,
                    check_window,
                    "Hours of the best windows in the summary, 1 to\nthe plan's hours less one "
                    "(default 2, or less)")
      ->type_name("H");
}

// The window against the plan's hours: empty when it fits.
std::string window_refusal(const CommandRequest& request) {
  if (request.window_hours == 0 || window_hours_allowed(request.window_hours, request.hours)) {
    return {};
  }
  if (request.hours == 1) return "--window: a plan of 1 hour has no window";
  return "--window: " + std::to_string(request.window_hours) +
         " is not a whole number of hours from 1 to " + std::to_string(request.hours - 1) +
         " (the plan's hours less one)";
}

// The options of the commands that count the satellites a receiver uses.
void add_health_option(CLI::App* command, CommandRequest* request) {
  command->add_flag("--include-unhealthy", request->include_unhealthy,
                    "Use the satellites whose almanac health is\nnot 0 too (default: left out)");
}

const char* const kFooter =
    "With no command, gpsalm starts the interactive program (the menu), on\n"
    "ALMANAC.TXT, SITE.TXT and sp3.txt or the files --almanac, --site and --sp3\n"
    "name (YUMA or SEM almanacs; any input may be gzip, compress, bzip2 or xz);\n"
    "those options and -C go before a command's name or after it.\n"
    "Exit codes: 0 done; 1 an input file refused or a report file that cannot be\n"
    "written (one line on standard error); 2 a bad argument. See gpsalm(1).";

const char* const kSummaryFooter =
    "Menu key 8 without a terminal. Appends the header block and a row per\n"
    "satellite to SUMM_LLA.CSV, byte for byte as key 8 does, and prints the lines\n"
    "key 8 shows for the satellites over the 7-day threshold (none when no\n"
    "satellite is). The almanac's weeks resolve with the year of sp3.txt's first\n"
    "epoch, not the PC clock's, unless --year says otherwise. Notes and warnings\n"
    "go to standard error; satellites with notes do not change the exit code.\n"
    "Example: gpsalm summary -C /data/2025-08-11";

const char* const kXyzFooter =
    "Menu key 9 without a terminal, for each PRN in the order given: appends its\n"
    "block to DIFF_XYZ.CSV, as key 9 does, and prints key 9's ' N lines saved'\n"
    "line (nothing for a single row). The almanac's weeks resolve with the year\n"
    "of sp3.txt's first epoch unless --year says otherwise. Notes and warnings go\n"
    "to standard error.\n"
    "Example: gpsalm xyz 5 12 -C /data/2025-08-11";

const char* const kSkyFooter =
    "One refresh of menu key 1's table: the same rows, numbers, age line and\n"
    "count, for the PC clock now or for the PC-clock time --at gives (the\n"
    "almanac's weeks then resolve with that time's year). With --csv, the header\n"
    "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked\n"
    "and a row per satellite above the horizon instead: health as the almanac\n"
    "gives it (0 is healthy), masked 1 below the --mask elevation.\n"
    "Example: gpsalm sky --at '2025-08-11 12:00:00' --csv";

const char* const kPlanFooter =
    "Menu key 3 without a terminal: the header\n"
    "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs and a row per ten-minute step\n"
    "from the PC clock now, or from the PC-clock time --at gives (the almanac's\n"
    "weeks then resolve with that time's year), the same rows key 3 appends to\n"
    "PLAN.CSV. Satellites unhealthy in the almanac are not counted unless\n"
    "--include-unhealthy. Nothing is written to any file: redirect standard output.\n"
    "Example: gpsalm plan --at '2025-08-11 06:00:00' --hours 12 --mask 15 > day.csv";

const char* const kPassesFooter =
    "The passes of each satellite above the mask and the site's horizon from\n"
    "the PC clock now, or from the PC-clock time --at gives, over --hours: a\n"
    "scan at one-minute steps, each rise and set then found to the second (a\n"
    "pass, or a gap between two, shorter than a minute may be missed). The header\n"
    "prn,rise,rise_azimuth_deg,max_elevation_deg,max_at,set,set_azimuth_deg and\n"
    "a row per pass, ordered by rise (those in progress at the start first, by\n"
    "PRN); times as PLAN.CSV writes them, empty for a rise before the start or a\n"
    "set after the end. Satellites unhealthy in the almanac are left out unless\n"
    "--include-unhealthy.\n"
    "Example: gpsalm passes --at '2025-08-11 06:00:00' --hours 12 > passes.csv";

// The passes command and its options, into `request`.
CLI::App* add_passes_command(CLI::App* app, CommandRequest* request, std::string* at_text) {
  CLI::App* passes = app->add_subcommand(
      "passes", "The rise, highest point and set of each satellite's passes, as CSV");
  passes->footer(kPassesFooter);
  passes->add_option("--at", *at_text, "The PC-clock time to start from instead of now")
      ->type_name("'YYYY-MM-DD HH:MM:SS'")
      ->check(CLI::Validator(check_clock_text, "", "time"));
  add_number_option(passes, "--hours", &request->hours, 1, kMaximumPlanHours, check_hours,
                    "Hours searched, 1 to 168 (default 24)")
      ->type_name("N");
  add_number_option(passes, "--mask", &request->mask, kMinimumMaskDegrees, kMaximumMaskDegrees,
                    check_mask, "Elevation mask, whole degrees from 0 to 60\n(default 10)")
      ->type_name("DEG");
  add_horizon_option(passes, request);
  add_health_option(passes, request);
  add_directory_option(passes, &request->directory, kSkyDirectory);
  return passes;
}

// CLI11 wants a command first and says only that it is missing: name the
// word that stands in its place. Empty when the first word is fine.
std::string check_first_word(const char* word) {
  if (known_command(word)) return {};
  if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0 ||
      std::strcmp(word, "--version") == 0) {
    return {};
  }
  if (input_option_word(word)) return {};
  if (word[0] == '-') {
    return std::string("unknown option '") + word +
           "' (before the command only -C, --almanac, --site, --sp3 and --horizon; the others "
           "come after it: summary, xyz, sky, plan, passes or accuracy)";
  }
  return std::string("unknown command '") + word +
         "' (the commands are summary, xyz, sky, plan, passes and accuracy)";
}

}  // namespace

bool read_decimal_argument(const std::string& text, int first, int last, int* value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // from_chars in base 10 takes leading zeros as they are; more digits than
  // an int holds are out of range.
  int read = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  if (error != std::errc() || stop != end || read < first || read > last) return false;
  *value = read;
  return true;
}

bool parse_clock_text(const std::string& text, ClockReading* reading) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  const ClockReading parsed{digits_at(text, 0, 4),  digits_at(text, 5, 2),  digits_at(text, 8, 2),
                            digits_at(text, 11, 2), digits_at(text, 14, 2), digits_at(text, 17, 2)};
  if (parsed.year < 0 || !is_calendar_date(parsed.year, parsed.month, parsed.day, parsed.hour,
                                           parsed.minute, parsed.second)) {
    return false;
  }
  *reading = parsed;
  return true;
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  if (argc > 1) {
    const std::string wrong = check_first_word(argv[1]);
    if (!wrong.empty()) return usage_error(wrong);
  }

  CommandRequest request;
  std::string at_text;
  CLI::App app{"GPS almanac satellite positions, live sky table and SP3 comparisons.", "gpsalm"};
  app.set_version_flag("--version", "gpsalm " GPSALM_VERSION);
  // No command: the interactive program.
  app.require_subcommand(0, 1);
  add_directory_option(&app, &request.directory, kProgramDirectory);
  add_input_name_options(&app, &request.inputs);
  // The horizon file before the command's name, or for the interactive
  // program (sky, plan and passes also take it after their name).
  app.add_option("--horizon", request.inputs.horizon,
                 "Read the site's horizon from FILE instead of\nthe folder's HORIZON.TXT")
      ->type_name("FILE")
      ->check(CLI::Validator(check_file_name, "", ""));
  app.footer(kFooter);
  app.get_formatter()->column_width(28);

  CLI::App* summary = app.add_subcommand(
      "summary", "Key 8 for scripts: every satellite against sp3.txt, into SUMM_LLA.CSV");
  summary->footer(kSummaryFooter);
  add_directory_option(summary, &request.directory, kReportDirectory);
  add_input_name_options(summary, &request.inputs);
  add_year_option(summary, &request.year);

  CLI::App* xyz = app.add_subcommand(
      "xyz", "Key 9 for scripts: the PRNs given against sp3.txt, into DIFF_XYZ.CSV");
  xyz->footer(kXyzFooter);
  // The PRNs as their texts, each checked and read as decimal.
  xyz->add_option_function<std::vector<std::string>>(
         "PRN",
         [&request](const std::vector<std::string>& texts) {
           request.prns.clear();
           for (const std::string& text : texts) {
             int prn = 0;
             if (read_decimal_argument(text, kFirstXyzPrn, kLastXyzPrn, &prn)) {
               request.prns.push_back(prn);
             }
           }
         },
         "Satellite PRNs, 1 to 32, exported in this order")
      ->type_name("INT")
      ->required()
      ->check(CLI::Validator(check_prn, "", ""));
  add_directory_option(xyz, &request.directory, kReportDirectory);
  add_input_name_options(xyz, &request.inputs);
  add_year_option(xyz, &request.year);

  CLI::App* sky = app.add_subcommand(
      "sky", "Key 1 for scripts: one refresh of the live table, or its rows as CSV");
  sky->footer(kSkyFooter);
  sky->add_option("--at", at_text, "The PC-clock time to show instead of now")
      ->type_name("'YYYY-MM-DD HH:MM:SS'")
      ->check(CLI::Validator(check_clock_text, "", "time"));
  sky->add_flag("--csv", request.csv, "Comma-separated rows instead of the table");
  add_sky_mask_option(sky, &request);
  add_horizon_option(sky, &request);
  add_directory_option(sky, &request.directory, kSkyDirectory);
  add_input_name_options(sky, &request.inputs);

  CLI::App* plan =
      app.add_subcommand("plan", "Key 3 for scripts: the visibility and DOP plan as CSV rows");
  plan->footer(kPlanFooter);
  plan->add_option("--at", at_text, "The PC-clock time to start from instead of now")
      ->type_name("'YYYY-MM-DD HH:MM:SS'")
      ->check(CLI::Validator(check_clock_text, "", "time"));
  add_number_option(plan, "--hours", &request.hours, 1, kMaximumPlanHours, check_hours,
                    "Hours planned in ten-minute steps, 1 to 168\n(default 24)")
      ->type_name("N");
  add_number_option(plan, "--mask", &request.mask, kMinimumMaskDegrees, kMaximumMaskDegrees,
                    check_mask, "Elevation mask, whole degrees from 0 to 60\n(default 10)")
      ->type_name("DEG");
  add_window_option(plan, &request);
  add_horizon_option(plan, &request);
  add_health_option(plan, &request);
  add_directory_option(plan, &request.directory, kSkyDirectory);
  add_input_name_options(plan, &request.inputs);
  CLI::App* passes = add_passes_command(&app, &request, &at_text);
  add_input_name_options(passes, &request.inputs);
  CLI::App* accuracy = add_accuracy_command(&app, &request.accuracy, &request.directory);
  // --version after a command too, as --help. An option of one value given
  // twice is refused below, in a line of the program's own: CLI11 would say
  // "At Most 1 required but received 2".
  std::vector<const CLI::Option*> single_values;
  for (CLI::App* command : {summary, xyz, sky, plan, passes, accuracy}) {
    command->set_version_flag("--version", "gpsalm " GPSALM_VERSION);
    for (CLI::Option* option : command->get_options()) {
      if (option->get_items_expected_max() != 1) continue;  // flags, PRN..., FILE...
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
      single_values.push_back(option);
    }
  }

  // The input options before the command's name too (their counts before
  // and after it are checked together below).
  for (CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() == 1) {
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the command asked about, or of the program.
    ParsedCommandLine parsed;
    parsed.text = app.help();
    return parsed;
  } catch (const CLI::CallForVersion& version) {
    ParsedCommandLine parsed;
    parsed.text = std::string(version.what()) + "\n";
    return parsed;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  for (const CLI::Option* option : single_values) {
    if (option->count() > 1) return usage_error(option->get_name() + ": given more than once");
  }
  const CLI::App* command = nullptr;
  for (const CLI::App* candidate : {summary, xyz, sky, plan, passes, accuracy}) {
    if (candidate->parsed()) command = candidate;
  }
  const std::string inputs = check_input_options(app, command, command == accuracy);
  if (!inputs.empty()) return usage_error(inputs);
  if (command == nullptr) {
    ParsedCommandLine parsed;
    parsed.run = true;
    parsed.interactive = true;
    parsed.request = request;
    return parsed;
  }

  if (xyz->parsed()) request.kind = CommandKind::xyz;
  if (accuracy->parsed()) request.kind = CommandKind::accuracy;
  if (sky->parsed() || plan->parsed() || passes->parsed()) {
    request.kind = sky->parsed()    ? CommandKind::sky
                   : plan->parsed() ? CommandKind::plan
                                    : CommandKind::passes;
    request.at_given = command->count("--at") > 0;
    // The validator has accepted the text already.
    if (request.at_given && !parse_clock_text(at_text, &request.at)) {
      return usage_error("--at: '" + at_text + "' is not a time written 'YYYY-MM-DD HH:MM:SS'");
    }
    if (sky->parsed() && sky->count("--mask") == 0) request.mask = 0;
    if (plan->parsed()) {
      const std::string refused = window_refusal(request);
      if (!refused.empty()) return usage_error(refused);
    }
  }
  ParsedCommandLine parsed;
  parsed.run = true;
  parsed.request = request;
  return parsed;
}
