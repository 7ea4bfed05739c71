// Menu key 8's run: latitude, longitude and altitude differences, SP3 minus
// almanac, for every almanac satellite, one row each in SUMM_LLA.CSV.
#pragma once
#include <functional>
#include <string>

#include "common/failure.h"
#include "common/notes.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "sp3/lla_stats.h"

// What a run does besides the report, each part optional (empty: nothing).
// The interactive screen stops on a key, shows a star per satellite and the
// spreadsheet note; a run for a script does none of it.
struct LlaRunHooks {
  // Asked before sp3.txt is opened and, while it is read, after every block
  // read and every 1024 line pieces; true ends the run there.
  std::function<bool()> stop_requested;
  std::function<void()> satellite_done;  // after each satellite, with or without a row
  std::function<void()> block_started;   // SUMM_LLA.CSV is open for the run's first row,
                                         // header not written
};

struct LlaSummaryResult {
  Failure failure;
  // The counts; satellites_done below the table's count after a stop.
  LlaSummaryRun run{0, 0, 0};
  // A compressed SP3 file whose data ended at damage (input_damage): the
  // rows are those of the text before it. None after a stop.
  Failure damage;
};

// Every satellite of `table` in table order against the SP3 file `sp3_name`
// (sp3.txt unless given; its messages name it so), read once for
// all of them, each satellite with the scan of its own from the file's first
// line to its end: a row per satellite with samples appended to SUMM_LLA.CSV
// (a header block before the first), the notes and warnings on `notes`: first
// those on the file's epoch lines, then each satellite's (with its count of
// epochs skipped, warn_skipped_sp3_epochs) after those of the satellites
// before it. The rows are written under SUMM_LLA.CSV's lock, taken just
// before the first (the wait said on `notes`); a run that writes no row
// neither creates nor locks the file. A run stopped by its hook reports the
// satellites whose scans had ended, as far as they follow one another from
// the first (possibly none). Fails when sp3.txt cannot be opened or the
// report file cannot be written; every file it opened is closed when it
// returns. A compressed file whose data ends at damage is read up to there
// and reported in `damage`; its rows are written all the same.
LlaSummaryResult summarise_almanac(const AlmanacTable& table, const LlaRunHooks& hooks,
                                   const NoteSink& notes,
                                   const std::string& sp3_name = kSp3FileName);
