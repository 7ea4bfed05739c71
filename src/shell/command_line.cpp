// The command line, read with CLI11: one command, its options, --help and
// --version. CLI11's own failure output (two lines) and exit codes are turned
// into one line and the exit code 2.
#include "shell/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstring>
#include <system_error>

#include "shell/startup.h"
#include "sp3/xyz_export.h"

#ifndef GPSALM_VERSION
#define GPSALM_VERSION "unknown"
#endif

namespace {

constexpr const char* kCommandNames[] = {"summary", "xyz", "sky", "plan", "accuracy"};

bool known_command(const char* word) {
  for (const char* name : kCommandNames) {
    if (std::strcmp(word, name) == 0) return true;
  }
  return false;
}

// Text as one line: every line break becomes "; ".
std::string one_line(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) line += "; ";
      continue;
    }
    line += c;
  }
  while (line.size() >= 2 && line.compare(line.size() - 2, 2, "; ") == 0) line.resize(line.size() - 2);
  return line;
}

ParsedCommandLine usage_error(const std::string& message) {
  ParsedCommandLine parsed;
  parsed.exit_code = kExitUsage;
  parsed.text = "gpsalm: " + one_line(message) + "\n";
  return parsed;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && is_leap_year(year)) ? 29 : kDays[month - 1];
}

// `count` digits at text[at], as a number; -1 when they are not all digits.
int digits_at(const std::string& text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A whole number from `first` to `last`, written in decimal digits alone.
bool whole_number_in(const std::string& text, int first, int last) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty() && text[0] != '-' &&
         value >= first && value <= last;
}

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
  command->add_option("-C", *directory, description)
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
}

void add_year_option(CLI::App* command, int* year) {
  command
      ->add_option("--year", *year,
                   "Resolve the almanac's 10-bit weeks with YEAR\n"
                   "(1999 to 2036), as the menu does with the PC\n"
                   "clock's year (default: the year of sp3.txt's\n"
                   "first epoch)")
      ->type_name("YEAR")
      ->check(CLI::Validator(check_year, "", "year"));
}

constexpr const char* kReportDirectory =
    "Read ALMANAC.TXT, SITE.TXT and sp3.txt in DIR\n"
    "and append the report there (default: the\n"
    "current folder)";
constexpr const char* kSkyDirectory =
    "Read ALMANAC.TXT and SITE.TXT in DIR (default:\n"
    "the current folder)";

// Checks --at: the text of a PC-clock time in the years the program works in.
std::string check_clock_text(const std::string& text) {
  ClockReading reading{};
  if (!parse_clock_text(text, &reading)) {
    return "'" + text + "' is not a time written 'YYYY-MM-DD HH:MM:SS'";
  }
  if (reading.year < kFirstPcYear || reading.year > kLastPcYear) {
    return "year " + std::to_string(reading.year) + " is outside " +
           std::to_string(kFirstPcYear) + " to " + std::to_string(kLastPcYear);
  }
  return {};
}

std::string check_hours(const std::string& text) {
  if (whole_number_in(text, 1, kMaximumPlanHours)) return {};
  return "'" + text + "' is not a whole number of hours from 1 to " +
         std::to_string(kMaximumPlanHours);
}

std::string check_mask(const std::string& text) {
  if (whole_number_in(text, kMinimumMaskDegrees, kMaximumMaskDegrees)) return {};
  return "'" + text + "' is not a whole number of degrees from " +
         std::to_string(kMinimumMaskDegrees) + " to " + std::to_string(kMaximumMaskDegrees);
}

const char* const kFooter =
    "With no arguments, gpsalm starts the interactive program (the menu).\n"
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
    "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km and a row per\n"
    "satellite above the horizon instead.\n"
    "Example: gpsalm sky --at '2025-08-11 12:00:00' --csv";

const char* const kPlanFooter =
    "Menu key 3 without a terminal: the header\n"
    "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs and a row per ten-minute step\n"
    "from the PC clock now, or from the PC-clock time --at gives (the almanac's\n"
    "weeks then resolve with that time's year), the same rows key 3 appends to\n"
    "PLAN.CSV. Nothing is written to any file: redirect standard output.\n"
    "Example: gpsalm plan --at '2025-08-11 06:00:00' --hours 12 --mask 15 > day.csv";

// CLI11 wants a command first and says only that it is missing: name the
// word that stands in its place. Empty when the first word is fine.
std::string check_first_word(const char* word) {
  if (known_command(word)) return {};
  if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0 ||
      std::strcmp(word, "--version") == 0) {
    return {};
  }
  if (word[0] == '-') {
    return std::string("unknown option '") + word +
           "' (options come after the command: summary, xyz, sky, plan or accuracy)";
  }
  return std::string("unknown command '") + word +
         "' (the commands are summary, xyz, sky, plan and accuracy)";
}

}  // namespace

bool parse_clock_text(const std::string& text, ClockReading* reading) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  const ClockReading parsed{digits_at(text, 0, 4),  digits_at(text, 5, 2),  digits_at(text, 8, 2),
                            digits_at(text, 11, 2), digits_at(text, 14, 2), digits_at(text, 17, 2)};
  if (parsed.year < 0 || parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
      parsed.day > days_in_month(parsed.year, parsed.month) || parsed.hour < 0 ||
      parsed.hour > 23 || parsed.minute < 0 || parsed.minute > 59 || parsed.second < 0 ||
      parsed.second > 59) {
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
  app.require_subcommand(1);
  app.footer(kFooter);
  app.get_formatter()->column_width(28);

  CLI::App* summary = app.add_subcommand(
      "summary", "Key 8 for scripts: every satellite against sp3.txt, into SUMM_LLA.CSV");
  summary->footer(kSummaryFooter);
  add_directory_option(summary, &request.directory, kReportDirectory);
  add_year_option(summary, &request.year);

  CLI::App* xyz =
      app.add_subcommand("xyz", "Key 9 for scripts: the PRNs given against sp3.txt, into DIFF_XYZ.CSV");
  xyz->footer(kXyzFooter);
  xyz->add_option("PRN", request.prns, "Satellite PRNs, 1 to 32, exported in this order")
      ->required()
      ->check(CLI::Validator(check_prn, "", "prn"));
  add_directory_option(xyz, &request.directory, kReportDirectory);
  add_year_option(xyz, &request.year);

  CLI::App* sky = app.add_subcommand(
      "sky", "Key 1 for scripts: one refresh of the live table, or its rows as CSV");
  sky->footer(kSkyFooter);
  sky->add_option("--at", at_text, "The PC-clock time to show instead of now")
      ->type_name("'YYYY-MM-DD HH:MM:SS'")
      ->check(CLI::Validator(check_clock_text, "", "time"));
  sky->add_flag("--csv", request.csv, "Comma-separated rows instead of the table");
  add_directory_option(sky, &request.directory, kSkyDirectory);

  CLI::App* plan = app.add_subcommand(
      "plan", "Key 3 for scripts: the visibility and DOP plan as CSV rows");
  plan->footer(kPlanFooter);
  plan->add_option("--at", at_text, "The PC-clock time to start from instead of now")
      ->type_name("'YYYY-MM-DD HH:MM:SS'")
      ->check(CLI::Validator(check_clock_text, "", "time"));
  plan->add_option("--hours", request.hours,
                   "Hours planned in ten-minute steps, 1 to 168\n(default 24)")
      ->type_name("N")
      ->check(CLI::Validator(check_hours, "", "hours"));
  plan->add_option("--mask", request.mask,
                   "Elevation mask, whole degrees from 0 to 60\n(default 10)")
      ->type_name("DEG")
      ->check(CLI::Validator(check_mask, "", "mask"));
  add_directory_option(plan, &request.directory, kSkyDirectory);
  CLI::App* accuracy = add_accuracy_command(&app, &request.accuracy, &request.directory);
  // --version after a command too, as --help.
  for (CLI::App* command : {summary, xyz, sky, plan, accuracy}) {
    command->set_version_flag("--version", "gpsalm " GPSALM_VERSION);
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

  if (xyz->parsed()) request.kind = CommandKind::xyz;
  if (accuracy->parsed()) request.kind = CommandKind::accuracy;
  if (sky->parsed() || plan->parsed()) {
    request.kind = sky->parsed() ? CommandKind::sky : CommandKind::plan;
    request.at_given = (sky->parsed() ? sky : plan)->count("--at") > 0;
    // The validator has accepted the text already.
    if (request.at_given && !parse_clock_text(at_text, &request.at)) {
      return usage_error("--at: '" + at_text + "' is not a time written 'YYYY-MM-DD HH:MM:SS'");
    }
  }
  ParsedCommandLine parsed;
  parsed.run = true;
  parsed.request = request;
  return parsed;
}
