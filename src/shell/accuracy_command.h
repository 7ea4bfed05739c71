// gpsalm accuracy: every almanac of an archive against every SP3 file, as a
// table and a chart of the almanac's error against its age; and --merge of
// the histogram files of runs over parts of an archive.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct AccuracyRequest {
  bool merge = false;         // --merge: the FILEs are histogram files
  int threads = 0;            // -j; 0: the machine's cores
  double max_age_days = 0;    // --max-age; 0: the default (kDefaultMaxAgeDays)
  std::string bins_text;      // --bins as given; empty: the default edges
  std::vector<double> edges;  // --bins, read
  std::string rows;           // --rows FILE; empty: none
  std::string histograms;     // --histograms FILE; empty: none
  std::vector<std::string> files;
};

// Adds the accuracy command with its options to `app`; -C goes to
// `directory`. The command's `parsed()` says whether it was given.
CLI::App* add_accuracy_command(CLI::App* app, AccuracyRequest* request, std::string* directory);

// What the command writes: its result on standard output, a line (without
// its line feed) on standard error.
struct AccuracyOutput {
  std::function<void(const std::string& text)> result;
  std::function<void(const std::string& line)> error_line;
};

// Runs the command in the current folder (-C has been acted on; `directory`
// only names files in messages). Exit code: 0 done; 1 a FILE skipped, no
// pair, a report file that cannot be written; 2 a --bins that the histogram
// files cannot give.
int run_accuracy_command(const AccuracyRequest& request, const std::string& directory,
                         const AccuracyOutput& output);
