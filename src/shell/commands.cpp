// The commands for scripts: summary (key 8), xyz (key 9), sky (key 1) and
// plan (key 3), run on the same readers and reports as the menu, without a
// terminal.
#include "shell/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "input/almanac.h"
#include "input/notes.h"
#include "input/site.h"
#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "screens/realtime_display.h"
#include "screens/sky_view.h"
#include "screens/visibility_plan.h"
#include "shell/accuracy_command.h"
#include "shell/command_line.h"
#include "shell/sky_table.h"
#include "shell/start_warnings.h"
#include "shell/startup.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Writes all of `text` to `fd`; false when a write failed. A terminating
// signal ends the program first, so output that nobody reads never holds it
// off; SIGPIPE for a closed pipe ends it as by default.
bool write_all(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    check_signals();
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved_errno = errno;
      check_signals();
      errno = saved_errno;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A result on standard output. A failed write (a full disk, a closed pipe
// with SIGPIPE ignored) is remembered and ends the command with exit code 1.
int output_errno = 0;
void write_result(const std::string& text) {
  if (output_errno == 0 && !write_all(kStandardOutput, text)) output_errno = errno != 0 ? errno : EIO;
}

// ---------------------------------------------------------------- notes

// The notes come in pieces, console text with its own "\r\n": they are
// gathered into lines, carriage returns and empty lines dropped, each line
// trimmed and written to standard error in one write, so the notes of jobs
// run side by side do not mix within a line.
std::string note_line;

void write_note_line() {
  const size_t first = note_line.find_first_not_of(" \t");
  if (first != std::string::npos) {
    const size_t last = note_line.find_last_not_of(" \t");
    write_all(kStandardError, note_line.substr(first, last - first + 1) + "\n");
  }
  note_line.clear();
}

void note_to_standard_error(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') {
      write_note_line();
    } else {
      note_line += *p;
    }
  }
}

// No colours and no bell: standard error is a log, not a screen.
constexpr NoteSink kStandardErrorNotes{nullptr, note_to_standard_error, note_to_standard_error,
                                       nullptr};

// ---------------------------------------------------------------- failures

std::string directory_given;  // -C DIR, for the file names in failure lines

int fail(const Failure& failure) {
  write_note_line();
  write_all(kStandardError, failure_line(failure, directory_given) + "\n");
  return kExitFailure;
}

int fail(const char* file, const std::string& message) {
  return fail(make_failure(FailureKind::fatal_error, file, message));
}

// The interactive program's refusal of a year the week rule does not cover.
int refuse_year(const char* what, int year) {
  return fail(make_failure(
      FailureKind::fatal_error, "",
      std::string(what) + " " + std::to_string(year) + ": " + kYearRefusal[0] + " " +
          kYearRefusal[1]));
}

bool year_supported(int year) { return year >= kFirstPcYear && year <= kLastPcYear; }

// ---------------------------------------------------------------- inputs

// The year the almanac's weeks resolve with: --year, else the year of
// sp3.txt's first epoch, so that an archive is read in its own years; a file
// without any epoch has nothing to compare and takes the PC clock's year.
// Nothing when the command has failed, with *exit_code set.
std::optional<int16_t> resolution_year(const CommandRequest& request, int* exit_code) {
  if (request.year != 0) return static_cast<int16_t>(request.year);
  const Failure failure = open_sp3_file();
  if (failed(failure)) {
    *exit_code = fail(failure);
    return std::nullopt;
  }
  Sp3Epoch epoch{};
  const bool found = next_sp3_epoch(&epoch);
  close_sp3_file();
  if (!found) {
    const int clock_year = read_clock().year;
    if (year_supported(clock_year)) return static_cast<int16_t>(clock_year);
    *exit_code = refuse_year("PC clock year", clock_year);
    return std::nullopt;
  }
  if (!year_supported(epoch.year)) {
    *exit_code = fail("sp3.txt", "first epoch in " + std::to_string(epoch.year) +
                                     ", a year the almanac's weeks cannot be resolved in "
                                     "(1999 to 2036); give --year");
    return std::nullopt;
  }
  return epoch.year;
}

// The almanac with `year` and the site, as start-up loads them; the site's
// ECEF position set as the main screen sets it. 0, or the exit code.
int load_inputs(int16_t year) {
  pc_year = year;
  Failure failure = read_almanac_file(year);
  if (failed(failure)) return fail(failure);
  failure = read_site_file();
  if (failed(failure)) return fail(failure);
  set_site_ecef(geodetic_to_ecef(site.position));
  // What the main screen's warning block would show, one line each: the
  // values stand, as on the menu, but a script's log says so.
  for (const std::string& line : start_warning_lines()) {
    note_to_standard_error((line + "\n").c_str());
  }
  return kExitSuccess;
}

// Lines that each begin with a line break, as the screens write them, as
// lines that each end with one.
std::string as_lines(const std::string& screen_lines) {
  if (screen_lines.empty()) return {};
  return screen_lines.substr(1) + "\n";
}

// ---------------------------------------------------------------- commands

int run_summary(const CommandRequest& request) {
  int code = kExitSuccess;
  const std::optional<int16_t> year = resolution_year(request, &code);
  if (!year) return code;
  code = load_inputs(*year);
  if (code != kExitSuccess) return code;
  // No stars, no spreadsheet note, no key: the report and the counts only.
  const Failure failure = summarise_almanac(LlaRunHooks{});
  if (failed(failure)) return fail(failure);
  write_result(as_lines(lla_threshold_lines(lla_run)));
  return kExitSuccess;
}

int run_xyz(const CommandRequest& request) {
  int code = kExitSuccess;
  const std::optional<int16_t> year = resolution_year(request, &code);
  if (!year) return code;
  code = load_inputs(*year);
  if (code != kExitSuccess) return code;
  for (int prn : request.prns) {
    Failure failure = open_sp3_file();
    if (failed(failure)) return fail(failure);
    failure = export_xyz_differences(static_cast<int16_t>(prn));
    close_sp3_file();
    if (failed(failure)) return fail(failure);
    write_result(xyz_saved_line(rows_written));
  }
  return kExitSuccess;
}

// How sky and plan start: the PC-clock reading (now, or --at), its year
// checked as start-up checks it, the inputs loaded with that year, and key
// 1's note when the clock's zone and SITE.TXT's hours disagree (for the clock
// read now). 0, or the exit code.
int load_for_clock(const CommandRequest& request, ClockReading* reading) {
  *reading = request.at_given ? request.at : read_clock();
  // --at is checked when it is read; the clock, as start-up checks it.
  if (!year_supported(reading->year)) return refuse_year("PC clock year", reading->year);
  const int code = load_inputs(static_cast<int16_t>(reading->year));
  if (code != kExitSuccess) return code;
  char note[kClockOffsetNoteSize];
  if (!request.at_given && clock_offset_note(note, sizeof note)) {
    note_to_standard_error(note);
    write_note_line();
  }
  return kExitSuccess;
}

// Key 1's failure text for a site on the polar axis, as a failure line.
int azimuth_elevation_failed(int16_t prn) { return fail("SITE.TXT", sky_failure_text(prn).text); }

int run_sky(const CommandRequest& request) {
  ClockReading reading{};
  const int code = load_for_clock(request, &reading);
  if (code != kExitSuccess) return code;
  const SkyTable table = compute_sky_table(clock_seconds(reading));
  if (!table.computed) return azimuth_elevation_failed(table.view.failed_prn);
  write_result(request.csv ? sky_table_csv(table) : sky_table_text(table));
  return kExitSuccess;
}

int run_plan(const CommandRequest& request) {
  ClockReading reading{};
  const int code = load_for_clock(request, &reading);
  if (code != kExitSuccess) return code;
  VisibilityPlan plan;
  if (!compute_visibility_plan(clock_seconds(reading), request.mask,
                               request.hours * kPlanStepsPerHour, &plan)) {
    return azimuth_elevation_failed(plan.failed_prn);
  }
  std::string text;
  for (const std::string& line : plan_csv_lines(plan)) text += line;
  write_result(text);
  return kExitSuccess;
}

int run_request(const CommandRequest& request) {
  if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) {
    return fail(make_failure(FailureKind::fatal_error, "", request.directory + ": " +
                                                               std::strerror(errno)));
  }
  directory_given = request.directory;
  switch (request.kind) {
    case CommandKind::summary: return run_summary(request);
    case CommandKind::xyz: return run_xyz(request);
    case CommandKind::sky: return run_sky(request);
    case CommandKind::plan: return run_plan(request);
    case CommandKind::accuracy:
      return run_accuracy_command(request.accuracy, request.directory,
                                  AccuracyOutput{write_result, [](const std::string& line) {
                                                   write_note_line();
                                                   write_all(kStandardError, line + "\n");
                                                 }});
  }
  return kExitUsage;
}

}  // namespace

std::string one_line_message(const std::string& message) {
  std::string line;
  size_t start = 0;
  while (start <= message.size()) {
    size_t end = message.find_first_of("\r\n", start);
    if (end == std::string::npos) end = message.size();
    const std::string piece = message.substr(start, end - start);
    const size_t first = piece.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const size_t last = piece.find_last_not_of(" \t");
      if (!line.empty()) line += "; ";
      line += piece.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return line;
}

std::string failure_line(const Failure& failure, const std::string& directory) {
  std::string line = "gpsalm: ";
  if (!failure.file.empty()) {
    if (!directory.empty()) {
      line += directory;
      if (directory.back() != '/') line += '/';
    }
    line += failure.file + ": ";
  }
  return line + one_line_message(failure.message);
}

int run_command_line(int argc, const char* const* argv) {
  platform_start_for_commands();
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (!parsed.run) {
    write_all(parsed.exit_code == kExitSuccess ? kStandardOutput : kStandardError, parsed.text);
    return parsed.exit_code;
  }
  const NoteSink interactive = set_note_sink(kStandardErrorNotes);
  int code = run_request(parsed.request);
  write_note_line();
  set_note_sink(interactive);
  if (code == kExitSuccess && output_errno != 0) {
    code = fail(make_failure(FailureKind::fatal_error, "",
                             std::string("standard output: ") + std::strerror(output_errno)));
  }
  // A signal that came after the last wait ends the command by that signal.
  check_signals();
  return code;
}
