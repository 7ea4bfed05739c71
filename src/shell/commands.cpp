// The commands for scripts: summary (key 8), xyz (key 9), sky (key 1), plan
// (key 3) and passes (key 3's passes), run on the same readers and reports
// as the menu, without a terminal.
#include "shell/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/screen_text.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/write_all.h"
#include "screens/plan_chart.h"
#include "screens/realtime_display.h"
#include "shell/accuracy_command.h"
#include "shell/command_line.h"
#include "shell/sky_table.h"
#include "shell/start_warnings.h"
#include "shell/startup.h"
#include "sky/horizon.h"
#include "sky/passes.h"
#include "sky/plan_windows.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Writes all of `text` to `fd`; false when a write failed. SIGPIPE for a
// closed pipe ends the program as by default.
bool write_all(int fd, const std::string& text) {
  return write_all_to(fd, text.data(), text.size());
}

bool year_supported(int year) { return year >= kFirstPcYear && year <= kLastPcYear; }

// Lines that each begin with a line break, as the screens write them, as
// lines that each end with one.
std::string as_lines(const std::string& screen_lines) {
  if (screen_lines.empty()) return {};
  return screen_lines.substr(1) + "\n";
}

// One command's run: its results on standard output, its notes gathered into
// lines on standard error, its failures as one line each.
class CommandRun {
 public:
  explicit CommandRun(const CommandRequest& request) : request_(request) {}
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // The command's exit code.
  int run() {
    if (!request_.directory.empty() && ::chdir(request_.directory.c_str()) != 0) {
      return fail(make_failure(FailureKind::fatal_error, "",
                               request_.directory + ": " + std::strerror(errno)));
    }
    session_.inputs = request_.inputs;
    int code = kExitUsage;
    switch (request_.kind) {
      case CommandKind::summary: code = run_summary(); break;
      case CommandKind::xyz: code = run_xyz(); break;
      case CommandKind::sky: code = run_sky(); break;
      case CommandKind::plan: code = run_plan(); break;
      case CommandKind::passes: code = run_passes(); break;
      case CommandKind::accuracy: code = run_accuracy(); break;
    }
    write_note_line();
    // An input that ended at damage: the results from the text before it
    // are out, and the command says so, one line each, and fails.
    for (const Failure& damage : damage_) {
      fail(damage);
      if (code == kExitSuccess) code = kExitFailure;
    }
    if (code == kExitSuccess && output_errno_ != 0) {
      code = fail(make_failure(FailureKind::fatal_error, "",
                               std::string("standard output: ") + std::strerror(output_errno_)));
    }
    return code;
  }

 private:
  // ------------------------------------------------------------ output

  // A result on standard output. A failed write (a full disk, a closed pipe
  // with SIGPIPE ignored) is remembered and ends the command with exit code 1.
  void write_result(const std::string& text) {
    if (output_errno_ == 0 && !write_all(kStandardOutput, text)) {
      output_errno_ = errno != 0 ? errno : EIO;
    }
  }

  // The notes come in pieces, console text with its own "\r\n": they are
  // gathered into lines, carriage returns and empty lines dropped, each line
  // trimmed and written to standard error in one write, so the notes of jobs
  // run side by side do not mix within a line.
  void write_note_line() {
    const size_t first = note_line_.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const size_t last = note_line_.find_last_not_of(" \t");
      write_all(kStandardError, note_line_.substr(first, last - first + 1) + "\n");
    }
    note_line_.clear();
  }

  void note(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '\r') continue;
      if (*p == '\n') {
        write_note_line();
      } else {
        note_line_ += *p;
      }
    }
  }

  // No colours and no bell: standard error is a log, not a screen.
  NoteSink notes() {
    NoteSink sink;
    sink.console = [this](const char* text) { note(text); };
    sink.standard_output = [this](const char* text) { note(text); };
    return sink;
  }

  // ------------------------------------------------------------ failures

  int fail(const Failure& failure) {
    write_note_line();
    write_all(kStandardError, failure_line(failure, request_.directory) + "\n");
    return kExitFailure;
  }

  int fail(const char* file, const std::string& message) {
    return fail(make_failure(FailureKind::fatal_error, file, message));
  }

  // The interactive program's refusal of a year the week rule does not cover.
  int refuse_year(const char* what, int year) {
    return fail(make_failure(FailureKind::fatal_error, "",
                             std::string(what) + " " + std::to_string(year) + ": " +
                                 kYearRefusal[0] + " " + kYearRefusal[1]));
  }

  // Key 1's failure text for a site on the polar axis, as a failure line.
  int azimuth_elevation_failed(int16_t prn) {
    return fail(session_.inputs.site.c_str(), sky_failure_text(prn).text);
  }

  // A damage the run's output goes with: said after it, and exit code 1.
  void keep_damage(const Failure& damage) {
    if (failed(damage)) damage_.push_back(damage);
  }

  // ------------------------------------------------------------ inputs

  // The year the almanac's weeks resolve with: --year, else the year of the
  // SP3 file's first epoch, so that an archive is read in its own years; a
  // file without any epoch has nothing to compare and takes the PC clock's
  // year. Nothing when the command has failed, with *exit_code set.
  std::optional<int16_t> resolution_year(int* exit_code) {
    if (request_.year != 0) return static_cast<int16_t>(request_.year);
    const Sp3Opening sp3 = open_sp3_file(session_.inputs.sp3);
    if (failed(sp3.failure)) {
      *exit_code = fail(sp3.failure);
      return std::nullopt;
    }
    Sp3Epoch epoch{};
    const bool found = next_sp3_epoch(sp3.file, &epoch);
    close_text_file(sp3.file);
    if (!found) {
      const int clock_year = read_clock().year;
      if (year_supported(clock_year)) return static_cast<int16_t>(clock_year);
      *exit_code = refuse_year("PC clock year", clock_year);
      return std::nullopt;
    }
    if (!year_supported(epoch.year)) {
      *exit_code = fail(session_.inputs.sp3.c_str(),
                        "first epoch in " + std::to_string(epoch.year) +
                            ", a year the almanac's weeks cannot be resolved in "
                            "(1999 to 2036); give --year");
      return std::nullopt;
    }
    return epoch.year;
  }

  // The almanac with `year` and the site into session_, as start-up loads
  // them (the commands compute with the usable records only); the site's
  // ECEF position set as the main screen sets it. 0, or the exit code.
  int load_inputs(int16_t year) {
    const NoteSink sink = notes();
    session_.pc_year = year;
    AlmanacReading almanac = read_almanac_file(year, sink, session_.inputs.almanac);
    if (failed(almanac.failure)) return fail(almanac.failure);
    keep_almanac_reading(std::move(almanac), &session_);
    SiteReading site = read_site_file(session_.inputs.site);
    if (failed(site.failure)) return fail(site.failure);
    keep_site_reading(std::move(site), &session_);
    session_.site.ecef = geodetic_to_ecef(session_.site.position);
    // What the main screen's warning block would show, one line each: the
    // values stand, as on the menu, but a script's log says so. A damaged
    // file is said after the command's output.
    for (const std::string& line : start_warning_lines(session_)) note((line + "\n").c_str());
    keep_damage(session_.site_damage);
    keep_damage(session_.almanac_damage);
    return kExitSuccess;
  }

  // How sky and plan start: the PC-clock reading (now, or --at), its year
  // checked as start-up checks it, the inputs loaded with that year, and key
  // 1's note when the clock's zone and SITE.TXT's hours disagree (the zone's
  // offset now, or when the clock shows the --at time). 0, or the exit code.
  int load_for_clock(ClockReading* reading) {
    *reading = request_.at_given ? request_.at : read_clock();
    // --at is checked when it is read; the clock, as start-up checks it.
    if (!year_supported(reading->year)) return refuse_year("PC clock year", reading->year);
    const int code = load_inputs(static_cast<int16_t>(reading->year));
    if (code != kExitSuccess) return code;
    int32_t offset = 0;
    const bool known =
        request_.at_given ? clock_utc_offset_at(*reading, &offset) : clock_utc_offset(&offset);
    char text[kClockOffsetNoteSize];
    if (known &&
        clock_offset_note_for(session_.site, offset, text, sizeof text, session_.inputs.site)) {
      note(text);
      write_note_line();
    }
    return kExitSuccess;
  }

  // The site's horizon into horizon_ (load_site_horizon); the file's
  // findings go to standard error as the other readers' do. 0, or the exit
  // code.
  int load_horizon() {
    // After the command's name or before it.
    SiteHorizon site_horizon = load_site_horizon(
        request_.horizon_file.empty() ? request_.inputs.horizon : request_.horizon_file);
    if (failed(site_horizon.failure)) return fail(site_horizon.failure);
    horizon_ = std::move(site_horizon.horizon);
    horizon_name_ = std::move(site_horizon.name);
    for (const std::string& line : site_horizon.warning_lines) note((line + "\n").c_str());
    return kExitSuccess;
  }

  // The mask of the command's options: --mask, the horizon loaded,
  // --include-unhealthy.
  SkyMask command_mask() const {
    return SkyMask{static_cast<double>(request_.mask), horizon_, request_.include_unhealthy};
  }

  // ------------------------------------------------------------ commands

  int run_summary() {
    int code = kExitSuccess;
    const std::optional<int16_t> year = resolution_year(&code);
    if (!year) return code;
    code = load_inputs(*year);
    if (code != kExitSuccess) return code;
    // No stars, no spreadsheet note, no key: the report and the counts only.
    const LlaSummaryResult result =
        summarise_almanac(session_.almanac, LlaRunHooks{}, notes(), session_.inputs.sp3);
    if (failed(result.failure)) return fail(result.failure);
    write_result(as_lines(lla_threshold_lines(result.run)));
    keep_damage(result.damage);
    return kExitSuccess;
  }

  int run_xyz() {
    int code = kExitSuccess;
    const std::optional<int16_t> year = resolution_year(&code);
    if (!year) return code;
    code = load_inputs(*year);
    if (code != kExitSuccess) return code;
    const NoteSink sink = notes();
    bool sp3_damage_kept = false;
    for (int prn : request_.prns) {
      const Sp3Opening sp3 = open_sp3_file(session_.inputs.sp3);
      if (failed(sp3.failure)) return fail(sp3.failure);
      const XyzExportResult result = export_xyz_differences(
          session_.almanac, sp3.file, static_cast<int16_t>(prn), sink, session_.inputs.sp3);
      close_text_file(sp3.file);
      if (failed(result.failure)) return fail(result.failure);
      write_result(xyz_saved_line(result.rows_written));
      // The file's damage is said once, however many PRNs read it.
      if (!sp3_damage_kept && failed(result.damage)) {
        keep_damage(result.damage);
        sp3_damage_kept = true;
      }
    }
    return kExitSuccess;
  }

  int run_sky() {
    ClockReading reading{};
    int code = load_for_clock(&reading);
    if (code != kExitSuccess) return code;
    // The table shows no mask: the horizon counts for the CSV's masked column.
    if (request_.csv || !request_.horizon_file.empty() || !request_.inputs.horizon.empty()) {
      code = load_horizon();
    }
    if (code != kExitSuccess) return code;
    const SkyTable table = compute_sky_table(session_, clock_seconds(reading), command_mask());
    if (!table.view.computed) return azimuth_elevation_failed(table.view.failed_prn);
    write_result(request_.csv ? sky_table_csv(table) : sky_table_text(table));
    return kExitSuccess;
  }

  int run_plan() {
    ClockReading reading{};
    int code = load_for_clock(&reading);
    if (code == kExitSuccess) code = load_horizon();
    if (code != kExitSuccess) return code;
    VisibilityPlan plan;
    if (!compute_visibility_plan(session_.almanac, session_.site, clock_seconds(reading),
                                 command_mask(), request_.hours * kPlanStepsPerHour, &plan)) {
      return azimuth_elevation_failed(plan.failed_prn);
    }
    // Standard output gets PLAN.CSV's header and rows alone; the title line
    // key 3 writes before them, the summary key 3 shows (each on one line),
    // and the plan's notes go to standard error.
    note(plan_title_line(plan, session_.almanac, session_.site, horizon_name_).c_str());
    const int window =
        request_.window_hours > 0 ? request_.window_hours : default_window_hours(request_.hours);
    std::vector<std::string> summary = plan_summary_lines(plan, window, kPlanNoLimit, kPlanNoLimit);
    summary.push_back(
        plan_unhealthy_line(almanac_unhealthy_prns(session_.almanac), plan.include_unhealthy));
    for (const std::string& line :
         plan_notes(plan, session_.almanac, session_.site, session_.inputs.site)) {
      summary.push_back(line);
    }
    for (const std::string& line : summary) {
      if (!line.empty()) note((line + "\n").c_str());
    }
    std::string text;
    for (const std::string& line : plan_csv_lines(plan)) text += line;
    write_result(text);
    return kExitSuccess;
  }

  // The passes of each satellite used (healthy, unless unhealthy ones are
  // included) above the mask and horizon within the hours from the start,
  // as CSV ordered by rise; the notes of a plan of that span (a stale
  // almanac, a change of the machine's offset) on standard error.
  int run_passes() {
    ClockReading reading{};
    int code = load_for_clock(&reading);
    if (code == kExitSuccess) code = load_horizon();
    if (code != kExitSuccess) return code;
    const SkyMask mask = command_mask();
    const SiteConfig& site = session_.site;
    const int64_t start = clock_seconds(reading);
    const int64_t end = start + static_cast<int64_t>(request_.hours) * kSecondsPerHour;
    std::vector<SatellitePass> passes;
    for (int i = 0; i < session_.almanac.count; ++i) {
      const AlmanacRecord& record = session_.almanac.records[i];
      if (!health_allowed(mask, record.health)) continue;
      const std::optional<std::vector<SatellitePass>> found =
          find_almanac_passes(record, site.ecef, site.local_to_utc_seconds, site.gps_utc_seconds,
                              mask.elevation_deg, mask.horizon, start, end);
      if (!found) return azimuth_elevation_failed(record.prn);
      passes.insert(passes.end(), found->begin(), found->end());
    }
    sort_passes(&passes);
    const VisibilityPlan span = plan_times(site, start, request_.hours * kPlanStepsPerHour);
    for (const std::string& line : plan_notes(span, session_.almanac, site, session_.inputs.site)) {
      note((line + "\n").c_str());
    }
    std::string text = passes_csv_header();
    for (const SatellitePass& pass : passes) text += passes_csv_row(pass);
    write_result(text);
    return kExitSuccess;
  }

  int run_accuracy() {
    const AccuracyOutput output{[this](const std::string& text) { write_result(text); },
                                [this](const std::string& line) {
                                  write_note_line();
                                  write_all(kStandardError, line + "\n");
                                }};
    return run_accuracy_command(request_.accuracy, request_.directory, output);
  }

  const CommandRequest& request_;
  Session session_;
  Horizon horizon_;           // the site's horizon; no points: none
  std::string horizon_name_;  // its file's name as given, when it has points
  int output_errno_ = 0;
  std::string note_line_;
  std::vector<Failure> damage_;  // the inputs that ended early, in the order met
};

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
      line += screen_text(piece.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return line;
}

std::string failure_line(const Failure& failure, const std::string& directory) {
  // -C's folder comes from the command line: shown as the screen shows file
  // text, a line break in it cannot split the line. An absolute file name
  // is not under it.
  std::string line = "gpsalm: ";
  if (!failure.file.empty()) {
    if (!directory.empty() && failure.file[0] != '/') {
      line += screen_text(directory);
      if (directory.back() != '/') line += '/';
    }
    line += screen_text(failure.file) + ": ";
  }
  return line + one_line_message(failure.message);
}

namespace {

// The interactive program started with input options: -C's folder first, so
// that relative names are taken there. A folder that cannot be entered is
// one line on standard error and exit code 1, before the terminal is touched.
int run_interactive(const CommandRequest& request) {
  if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) {
    const int error = errno;
    open_standard_streams();
    write_all(kStandardError,
              failure_line(make_failure(FailureKind::fatal_error, "",
                                        request.directory + ": " + std::strerror(error)),
                           "") +
                  "\n");
    return kExitFailure;
  }
  platform_start();
  run_program(request.inputs);
}

}  // namespace

int run_command_line(int argc, const char* const* argv) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (parsed.run && parsed.interactive) return run_interactive(parsed.request);
  platform_start_for_commands();
  if (!parsed.run && parsed.exit_code != kExitSuccess) {
    write_all(kStandardError, parsed.text);
    return parsed.exit_code;
  }
  if (!parsed.run) {
    // The help or the version, a result like any other: one that cannot be
    // written (a full disk) ends with the commands' line and exit code 1.
    if (write_all(kStandardOutput, parsed.text)) return kExitSuccess;
    const int error = errno != 0 ? errno : EIO;
    write_all(kStandardError,
              failure_line(make_failure(FailureKind::fatal_error, "",
                                        std::string("standard output: ") + std::strerror(error)),
                           "") +
                  "\n");
    return kExitFailure;
  }
  const int code = CommandRun(parsed.request).run();
  // A signal that came after the last wait ends the command by that signal.
  check_signals();
  return code;
}
