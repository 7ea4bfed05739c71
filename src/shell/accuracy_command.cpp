// gpsalm accuracy: its command line (CLI11) and its run. The files are
// recognised by content and read in the order given; the comparisons come
// back in SP3-file order whatever -j is, so the rows, the table and the chart
// do not depend on it. Report files (--rows, --histograms) are appended, each
// block under the file's exclusive lock, so runs side by side can share them.
#include "shell/accuracy_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <thread>

#include "accuracy/accuracy_inputs.h"
#include "accuracy/accuracy_report.h"
#include "accuracy/accuracy_run.h"
#include "accuracy/histogram_file.h"
#include "common/failure.h"
#include "common/screen_text.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"
#include "shell/command_line.h"
#include "shell/commands.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Largest --max-age, days: far beyond any archive.
constexpr double kLargestMaxAgeDays = 100000.0;

const char* const kAccuracyFooter =
    "Every almanac FILE against every SP3 FILE, sample by sample: the almanac's\n"
    "error (almanac minus SP3) by its age, epoch minus toa in days, as a table of\n"
    "age bins (samples, satellite-pairs, median, 95th percentile and maximum of the\n"
    "3-D error, mean radial error, RMS of the radial, along-track and cross-track\n"
    "errors, km) and a chart. Files are recognised by content (YUMA and SEM\n"
    "almanacs, SP3 files, each plain or compressed); others are named on standard\n"
    "error and skipped (exit 1). Each\n"
    "almanac's 10-bit week is resolved to the week nearest each SP3 file's first\n"
    "epoch; a pair whose median error is above 20000 km is listed as of another\n"
    "1024-week era and left out. With --merge, the FILEs are --histograms files,\n"
    "added up into the same table and chart.\n"
    "Example: gpsalm accuracy -C /data/archive -j 8 --rows rows.csv *.txt *.sp3";

std::string check_threads(const std::string& text) {
  int value = 0;
  if (read_decimal_argument(text, 1, kMaxAccuracyThreads, &value)) return {};
  return "'" + text + "' is not a number of threads from 1 to " +
         std::to_string(kMaxAccuracyThreads);
}

// --max-age: a decimal number of days (leading zeros allowed, no exponent,
// no other base) above 0 and at most kLargestMaxAgeDays; *days untouched
// when refused.
bool read_max_age(const std::string& text, double* days) {
  double read = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, read, std::chars_format::fixed);
  if (error != std::errc() || stop != end || !(read > 0.0) || read > kLargestMaxAgeDays) {
    return false;
  }
  *days = read;
  return true;
}

std::string check_max_age(const std::string& text) {
  double days = 0.0;
  if (read_max_age(text, &days)) return {};
  return "'" + text + "' is not a number of days above 0 and at most 100000";
}

std::string check_bins(const std::string& text) {
  std::vector<double> edges;
  std::string error;
  if (parse_age_edges(text, &edges, &error)) return {};
  return error;
}

// `name` as the user knows it: under -C's folder when it is relative.
std::string shown_name(const std::string& name, const std::string& directory) {
  if (directory.empty() || (!name.empty() && name[0] == '/')) return name;
  return directory + (directory.back() == '/' ? "" : "/") + name;
}

// "gpsalm: NAME: TEXT", a line of standard error about a file. Names come
// from the command line and may hold line breaks: the name and the text are
// shown as the screen shows file text, so the line stays one line.
std::string file_line(const std::string& shown, const std::string& text) {
  std::string line = "gpsalm: ";
  line += screen_text(shown);
  line += ": ";
  line += screen_text(text);
  return line;
}

// ---------------------------------------------------------------- report files

// An appended report file, each block written under its lock.
class ReportFile {
 public:
  ReportFile(const std::string& name, const std::string& shown, const AccuracyOutput& output)
      : name_(name), shown_(shown), output_(output) {}
  ~ReportFile() {
    if (file_ != nullptr) close_text_file(file_);
  }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  bool wanted() const { return !name_.empty(); }

  // Opens the file; false after its failure line.
  bool open() {
    file_ = open_text_file(name_.c_str(), "a");
    if (file_ == nullptr) fail(report_open_failure(name_.c_str()));
    return file_ != nullptr;
  }

  // Appends `block` under the lock, after `header` when the file is empty;
  // false after the failure line when it cannot be written.
  bool append(const std::string& block, const std::string& header) {
    if (block.empty()) return true;
    const ReportLock lock = lock_report_file(name_.c_str(), [this] { say_in_use(this); });
    if (!header.empty() && report_file_size(name_.c_str()) == 0) {
      text_file_append(file_, header.data(), header.size());
    }
    text_file_append(file_, block.data(), block.size());
    const bool written = text_file_commit(file_);
    unlock_report_file(lock);
    if (!written) fail(report_write_failure(name_.c_str()));
    return written;
  }

  // Closes the file; false after the failure line when the close failed.
  bool close() {
    if (file_ == nullptr) return true;
    const bool closed = close_text_file(file_);
    file_ = nullptr;
    if (!closed) fail(report_write_failure(name_.c_str()));
    return closed;
  }

 private:
  void fail(const Failure& failure) {
    output_.error_line(file_line(shown_, one_line_message(failure.message)));
  }

  // The wait for the lock is said once per file and run.
  static void say_in_use(void* context) {
    auto* report = static_cast<ReportFile*>(context);
    if (report->said_in_use_) return;
    report->said_in_use_ = true;
    report->output_.error_line(file_line(report->shown_, "in use by another run, waiting"));
  }

  std::string name_;
  std::string shown_;
  const AccuracyOutput& output_;
  TextFile* file_ = nullptr;
  bool said_in_use_ = false;
};

// ---------------------------------------------------------------- the run

// The FILEs sorted by kind, each that is neither named on standard error.
struct Inputs {
  std::vector<AlmanacInput> almanacs;
  std::vector<std::string> sp3;
  bool skipped = false;
};

Inputs recognise_and_read(const AccuracyRequest& request, const std::string& directory,
                          const AccuracyOutput& output) {
  Inputs inputs;
  for (const std::string& name : request.files) {
    const std::string shown = shown_name(name, directory);
    switch (recognise_input(name)) {
      case InputKind::sp3: inputs.sp3.push_back(name); break;
      case InputKind::almanac: {
        AlmanacInput almanac;
        const Failure failure = read_almanac_input(name, &almanac);
        if (failed(failure)) {
          output.error_line(file_line(shown, one_line_message(failure.message) + " (skipped)"));
          inputs.skipped = true;
          break;
        }
        for (const std::string& record : almanac.left_out) {
          output.error_line(file_line(shown, record + " gives no position, left out"));
        }
        // Its records before the damage are compared; the run then fails.
        if (!almanac.damage.empty()) {
          output.error_line(file_line(shown, almanac.damage));
          inputs.skipped = true;
        }
        inputs.almanacs.push_back(std::move(almanac));
        break;
      }
      case InputKind::neither:
        output.error_line(
            file_line(shown, "neither a YUMA or SEM almanac nor an SP3 file (skipped)"));
        inputs.skipped = true;
        break;
      case InputKind::unreadable:
        output.error_line(file_line(shown, "cannot be read (skipped)"));
        inputs.skipped = true;
        break;
    }
  }
  return inputs;
}

int threads_for(const AccuracyRequest& request, size_t files) {
  int threads = request.threads;
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, kMaxAccuracyThreads);
  return static_cast<int>(
      std::min<size_t>(static_cast<size_t>(threads), std::max<size_t>(files, 1)));
}

void say_no_pair(const AccuracyOutput& output, double max_age) {
  char days[32];
  std::snprintf(days, sizeof days, "%g", max_age);
  output.error_line(std::string("gpsalm: no pair: no almanac has samples in an SP3 file within ") +
                    days + " days of its toa (--max-age)");
}

// Table, wrong-era list, chart, and the outliers when there are pairs for them.
std::string result_text(const AccuracyTotals& totals, const std::string& outliers) {
  return accuracy_table(totals) + wrong_era_text(totals) + accuracy_chart(totals) + outliers;
}

int run_comparison(const AccuracyRequest& request, const std::string& directory,
                   const AccuracyOutput& output) {
  const double max_age = request.max_age_days > 0.0 ? request.max_age_days : kDefaultMaxAgeDays;
  Inputs inputs = recognise_and_read(request, directory, output);
  ReportFile rows(request.rows, shown_name(request.rows, directory), output);
  ReportFile histograms(request.histograms, shown_name(request.histograms, directory), output);
  if ((rows.wanted() && !rows.open()) || (histograms.wanted() && !histograms.open())) {
    return kExitFailure;
  }
  const AccuracySettings settings{
      request.edges.empty() ? default_age_bins(max_age) : AgeBins{request.edges}, max_age};
  AccuracyTotals totals = empty_totals(settings.bins);
  std::vector<KeptPair> kept;
  bool any_pair = false;
  bool rows_failed = false;
  const std::string header = accuracy_rows_header();
  const auto merge = [&](size_t file, FileComparison& comparison) {
    if (!comparison.read) {
      output.error_line(
          file_line(shown_name(inputs.sp3[file], directory), "cannot be read (skipped)"));
      inputs.skipped = true;
      return true;
    }
    for (const std::string& note : comparison.notes) {
      output.error_line(file_line(shown_name(inputs.sp3[file], directory), note));
      // Its epochs before the damage are compared; the run then fails.
      if (is_ended_early_note(note)) inputs.skipped = true;
    }
    any_pair = any_pair || !comparison.pairs.empty() || !comparison.totals.wrong_era.empty();
    merge_totals(&totals, comparison.totals);
    for (const SatellitePair& p : comparison.pairs) {
      kept.push_back(KeptPair{p.almanac, file, p.prn, p.health,
                              static_cast<float>(p.age_first_days),
                              static_cast<float>(p.age_last_days), p.rms_3d_km});
    }
    if (rows.wanted() &&
        !rows.append(accuracy_rows(comparison, inputs.almanacs, inputs.sp3[file]), header)) {
      rows_failed = true;
      return false;
    }
    return true;
  };
  if (!inputs.almanacs.empty()) {
    run_accuracy_files(inputs.sp3, inputs.almanacs, settings,
                       threads_for(request, inputs.sp3.size()), merge);
  }
  if (rows_failed) return kExitFailure;
  if (!any_pair) {
    // An empty block all the same: a job of a split archive that found no
    // pair leaves a file that the merge takes.
    if (histograms.wanted() && !histograms.append(histogram_block(totals), "")) return kExitFailure;
    say_no_pair(output, max_age);
    return kExitFailure;
  }
  std::vector<std::string> almanac_names;
  for (const AlmanacInput& almanac : inputs.almanacs) almanac_names.push_back(almanac.name);
  output.result(result_text(totals, outliers_text(totals, kept, almanac_names, inputs.sp3)));
  if (histograms.wanted() && !histograms.append(histogram_block(totals), "")) return kExitFailure;
  if (!rows.close() || !histograms.close()) return kExitFailure;
  return inputs.skipped ? kExitFailure : kExitSuccess;
}

int run_merge(const AccuracyRequest& request, const std::string& directory,
              const AccuracyOutput& output) {
  AccuracyTotals totals;
  bool any = false;
  bool skipped = false;
  std::string first_name;
  for (const std::string& name : request.files) {
    const std::string shown = shown_name(name, directory);
    std::string text;
    AccuracyTotals part;
    std::string error;
    if (!read_whole_text(name, &text)) {
      error = "cannot be read";
    } else if (!read_histogram_text(text, &part, &error)) {
      error.insert(0, "not a histogram file: ");
    } else if (any && part.bins.edges != totals.bins.edges) {
      error = "its bins are not those of " + first_name;
    }
    if (!error.empty()) {
      output.error_line(file_line(shown, error + " (skipped)"));
      skipped = true;
      continue;
    }
    if (!any) {
      totals = std::move(part);
      first_name = shown;
      any = true;
    } else {
      merge_totals(&totals, part);
    }
  }
  if (!any) {
    output.error_line("gpsalm: no histogram file to merge");
    return kExitFailure;
  }
  if (!request.edges.empty()) {
    if (!edges_coarsen(totals.bins.edges, request.edges)) {
      output.error_line("gpsalm: --bins: '" + request.bins_text +
                        "' names an edge the histogram files' bins do not have");
      return kExitUsage;
    }
    totals = coarsen_totals(totals, AgeBins{request.edges});
  }
  output.result(result_text(totals, ""));
  return skipped ? kExitFailure : kExitSuccess;
}

}  // namespace

CLI::App* add_accuracy_command(CLI::App* app, AccuracyRequest* request, std::string* directory) {
  CLI::App* command = app->add_subcommand(
      "accuracy", "The almanacs' error against SP3 files by age, over an archive");
  command->footer(kAccuracyFooter);
  command
      ->add_option("FILE", request->files, "Almanacs and SP3 files (with --merge: histogram files)")
      ->required();
  command
      ->add_option("-C", *directory,
                   "Take every relative name (inputs, --rows,\n--histograms) in DIR")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
  CLI::Option* merge = command->add_flag("--merge", request->merge,
                                         "Add up --histograms files into the table and chart");
  // The numbers are taken as their texts and read by the checks' own
  // decimal rules: CLI11's conversion would read "-j 010" as 8.
  CLI::Option* threads =
      command
          ->add_option_function<std::string>(
              "-j",
              [request](const std::string& text) {
                read_decimal_argument(text, 1, kMaxAccuracyThreads, &request->threads);
              },
              "Threads, 1 to 256 (default: the cores)")
          ->type_name("N")
          ->check(CLI::Validator(check_threads, "", "threads"));
  CLI::Option* max_age =
      command
          ->add_option_function<std::string>(
              "--max-age",
              [request](const std::string& text) { read_max_age(text, &request->max_age_days); },
              "Leave out samples more than DAYS from toa\n(default 400)")
          ->type_name("DAYS")
          ->check(CLI::Validator(check_max_age, "", "days"));
  command
      ->add_option("--bins", request->bins_text,
                   "Age bin edges in days, comma-separated,\nincreasing (default -400,...,400)")
      ->type_name("EDGES")
      ->check(CLI::Validator(check_bins, "", "edges"));
  CLI::Option* rows =
      command->add_option("--rows", request->rows, "Append a CSV row per satellite-pair to FILE")
          ->type_name("FILE");
  CLI::Option* histograms = command
                                ->add_option("--histograms", request->histograms,
                                             "Append the bins' histograms to FILE, for\n--merge")
                                ->type_name("FILE");
  for (CLI::Option* option : {threads, max_age, rows, histograms}) merge->excludes(option);
  // --bins is read once CLI11 has checked it.
  command->callback([request] {
    std::string error;
    if (!request->bins_text.empty()) parse_age_edges(request->bins_text, &request->edges, &error);
  });
  return command;
}

int run_accuracy_command(const AccuracyRequest& request, const std::string& directory,
                         const AccuracyOutput& output) {
  return request.merge ? run_merge(request, directory, output)
                       : run_comparison(request, directory, output);
}
