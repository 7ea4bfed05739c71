// Menu key 8's run: for every almanac satellite, the latitude, longitude and
// altitude differences, SP3 minus almanac, over the epochs of sp3.txt, folded
// into per-satellite statistics and reported one row per satellite.
//
// Each satellite scans the file from its first line, epoch by epoch, to the
// end of the file: an epoch without a valid position line of it is skipped
// and counted, and only an epoch whose positions cannot be converted ends
// its scan early. The scans of all satellites are driven by one pass over
// the file, each with its own state, so the file is read once instead of
// once per satellite; the notes each scan writes are held and shown, with
// its row, in table order once the scans before it have been shown. What
// the file says as a whole (an epoch line that is no real date, a repeated
// epoch) is shown once, before the first satellite.
#include "sp3/lla_summary.h"

#include <vector>

#include "orbit/gps_time.h"
#include "platform/process.h"
#include "sp3/held_notes.h"
#include "sp3/lla_epoch.h"
#include "sp3/lla_report.h"
#include "sp3/report_lock.h"
#include "sp3/sp3_reader.h"

namespace {

// Line pieces read between two key tests: a test is a system call, and this
// many pieces take well under a millisecond.
constexpr unsigned kPiecesBetweenKeyTests = 1024;

// Where a satellite's scan of the file stands: waiting for the next epoch
// line, for its position line within the current epoch, or ended.
enum class ScanState { wants_epoch, wants_position, ended };

struct SatelliteScan {
  SatelliteScan() = default;
  // `notes` holds into this scan's own list, so a scan stays where it was made.
  SatelliteScan(const SatelliteScan&) = delete;
  SatelliteScan& operator=(const SatelliteScan&) = delete;

  int16_t prn = 0;
  ScanState state = ScanState::wants_epoch;
  int16_t slot = -1;  // its almanac record, looked up at its first epoch
  bool looked_up = false;
  LlaDifferenceStats stats = fresh_lla_stats();
  Sp3EpochTally tally;
  LlaPoint almanac{};  // the almanac's point at the current epoch
  HeldNotes held;
  NoteSink notes = holding_note_sink(&held);
};

// What the pass learns about the file as a whole.
struct FileFacts {
  int epochs = 0;  // epochs taken, counted up to two
  Sp3Epoch first{};
  Sp3Epoch second{};
  // The epoch being read: its calendar_seconds.
  int64_t epoch_seconds = 0;
  // The notes on its epoch lines, in file order.
  HeldNotes held;
};

// The scans of one run over the file, one per almanac slot in table order.
class FileScan {
 public:
  FileScan(const AlmanacTable& table, const LlaRunHooks& hooks, const std::string& name)
      : table_(table), hooks_(hooks), name_(name), scans_(static_cast<size_t>(table.count)) {
    for (int slot = 0; slot < table.count; ++slot) {
      SatelliteScan& scan = scans_[static_cast<size_t>(slot)];
      scan.prn = table.records[slot].prn;
      if (scan.prn >= 0) {
        next_with_prn_.push_back(first_with_prn_[scan.prn]);
        first_with_prn_[scan.prn] = slot;
      } else {
        next_with_prn_.push_back(-1);  // a negative PRN matches no position line
      }
    }
  }
  FileScan(const FileScan&) = delete;
  FileScan& operator=(const FileScan&) = delete;

  // Reads `file` to its end, then ends every scan still going; false when
  // the hook stopped it first.
  bool run(TextFile* file) {
    TextPiece piece{};
    uint64_t blocks_seen = file->blocks_read;
    unsigned pieces = 0;
    while (read_line_piece(file, &piece)) {
      if (hooks_.stop_requested &&
          (++pieces >= kPiecesBetweenKeyTests || file->blocks_read != blocks_seen)) {
        pieces = 0;
        blocks_seen = file->blocks_read;
        if (hooks_.stop_requested()) return false;
      }
      const int64_t line = count_sp3_line(&lines_, piece);
      if (piece.text[0] == 'P') {
        position_line(piece);
      } else if (piece.text[0] == '*') {
        star_line(piece, line);
      }
    }
    for (SatelliteScan& scan : scans_) {
      if (scan.state == ScanState::ended) continue;
      // The last epoch ended with the file.
      if (scan.state == ScanState::wants_position) ++scan.tally.absent;
      if (sp3_prn_absent_from_file(scan.tally)) {
        note_prn_not_in_sp3(scan.prn, scan.notes);
      } else {
        warn_skipped_sp3_epochs(scan.prn, scan.tally, scan.notes);
      }
      end_scan(scan);
    }
    return true;
  }

  std::vector<SatelliteScan>& scans() { return scans_; }
  const FileFacts& facts() const { return facts_; }
  const std::string& name() const { return name_; }

 private:
  void end_scan(SatelliteScan& scan) { scan.state = ScanState::ended; }

  // A scan ended before the end of the file by a position that cannot be
  // converted, after its message: the epochs it had skipped up to there.
  void end_scan_early(SatelliteScan& scan) {
    if (scan.tally.used > 0) warn_skipped_sp3_epochs(scan.prn, scan.tally, scan.notes);
    end_scan(scan);
  }

  // A line beginning with a star ends the epoch of every scan still looking
  // for its position line (that epoch is skipped); one that is an epoch
  // starts the next epoch of every scan still going.
  void star_line(const TextPiece& piece, int64_t line) {
    for (SatelliteScan& scan : scans_) {
      if (scan.state != ScanState::wants_position) continue;
      ++scan.tally.absent;
      scan.state = ScanState::wants_epoch;
    }
    Sp3Epoch epoch;
    const Sp3EpochLine kind = read_sp3_epoch_line(piece, &history_, &epoch);
    if (kind != Sp3EpochLine::epoch) {
      note_sp3_epoch_line(kind, line, piece, file_notes_, name_);
      return;
    }
    if (facts_.epochs == 0) facts_.first = epoch;
    if (facts_.epochs == 1) facts_.second = epoch;
    if (facts_.epochs < 2) ++facts_.epochs;
    facts_.epoch_seconds = epoch_calendar_seconds(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                  epoch.minute, epoch.seconds);
    const GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                epoch.minute, epoch.seconds);
    for (SatelliteScan& scan : scans_) {
      if (scan.state == ScanState::wants_epoch) start_epoch(scan, time);
    }
  }

  // The almanac's side of a satellite's epoch.
  void start_epoch(SatelliteScan& scan, const GpsTime& time) {
    if (scan.stats.sample_count == 0.0) scan.stats.epoch_text = calendar_text(facts_.epoch_seconds);
    if (!scan.looked_up) {
      scan.slot = find_almanac_index(table_, scan.prn, scan.notes);
      scan.looked_up = true;
    }
    if (scan.slot < 0) {
      end_scan(scan);
      return;
    }
    double age = 0.0;
    if (!almanac_epoch_lla(table_.records[scan.slot], time, facts_.epoch_seconds, &scan.almanac,
                           &age, scan.notes)) {
      end_scan_early(scan);
      return;
    }
    if (scan.stats.sample_count == 0.0) scan.stats.age_at_first_epoch = age;
    scan.state = ScanState::wants_position;
  }

  // A position line: the SP3 side of the epoch of every scan waiting for its PRN.
  void position_line(const TextPiece& piece) {
    const int prn = sp3_piece_prn(piece);
    if (prn < 0 || prn > INT16_MAX || first_with_prn_[prn] < 0) return;
    bool parsed = false;
    bool valid = false;
    bool converted = false;
    LlaPoint sp3{};
    for (int slot = first_with_prn_[prn]; slot >= 0; slot = next_with_prn_[slot]) {
      SatelliteScan& scan = scans_[static_cast<size_t>(slot)];
      if (scan.state != ScanState::wants_position) continue;
      if (!parsed) {
        parsed = true;
        Sp3Position position;
        valid = parse_sp3_position(piece, &position) && !sp3_position_lacks_data(position);
        if (valid) converted = sp3_epoch_lla(position, facts_.epoch_seconds, &sp3, scan.notes);
      } else if (valid && !converted) {
        // A second record of the same PRN gets the same message.
        report_no_convergence(facts_.epoch_seconds, scan.notes);
      }
      if (!valid) {
        ++scan.tally.invalid;
        scan.state = ScanState::wants_epoch;
      } else if (!converted) {
        end_scan_early(scan);
      } else {
        fold_lla_differences(&scan.stats, scan.almanac, sp3);
        ++scan.tally.used;
        scan.state = ScanState::wants_epoch;
      }
    }
  }

  const AlmanacTable& table_;
  const LlaRunHooks& hooks_;
  const std::string& name_;
  std::vector<SatelliteScan> scans_;
  // Slots by PRN: the first slot with it, and each slot's next with the same.
  std::vector<int> first_with_prn_ = std::vector<int>(INT16_MAX + 1, -1);
  std::vector<int> next_with_prn_;
  FileFacts facts_;
  NoteSink file_notes_ = holding_note_sink(&facts_.held);
  Sp3LineCount lines_;
  Sp3EpochHistory history_;
};

// The satellites in table order, each with its held notes, then its row or
// the bell for none, then its star: all of them after a whole pass, or those
// whose scans had ended, up to the first still going, after a stop. The
// notes on the file's epoch lines come first (after a stop, those read so
// far, when a satellite is reported). SUMM_LLA.CSV is locked from the run's
// first line to its last row.
Failure report_scans(FileScan& scan, bool whole_pass, const LlaRunHooks& hooks,
                     const NoteSink& notes, LlaSummaryRun* run) {
  const FileFacts& facts = scan.facts();
  std::vector<SatelliteScan>& satellites = scan.scans();
  if (whole_pass || (!satellites.empty() && satellites.front().state == ScanState::ended)) {
    show_held_notes(facts.held, notes);
  }
  const bool no_epoch = whole_pass && facts.epochs == 0;
  // A file without a usable epoch says so once, in place of a bell per satellite.
  if (no_epoch) warn_no_sp3_epoch(notes, scan.name());
  // A header is written only for a first satellite with samples, and a scan
  // that has one and has ended has met the file's second epoch line: after a
  // stop as after a whole pass, the header names the interval of a full run.
  const std::string interval = sample_interval_label(facts.epochs > 0 ? &facts.first : nullptr,
                                                     facts.epochs > 1 ? &facts.second : nullptr);
  ReportBlockLock lock(kLlaReportName, notes);
  for (SatelliteScan& satellite : satellites) {
    if (!whole_pass && satellite.state != ScanState::ended) break;
    show_held_notes(satellite.held, notes);
    if (satellite.stats.sample_count < 1.0) {
      if (!no_epoch) note_bell(notes);
    } else {
      count_width_thresholds(satellite.stats, run);
      lock.take();
      Failure failure = write_lla_summary_row(
          satellite.prn, satellite.stats, run->satellites_done == 0, hooks.block_started, interval);
      if (failed(failure)) return failure;
    }
    if (hooks.satellite_done) hooks.satellite_done();
    ++run->satellites_done;
    check_signals();
  }
  return {};
}

}  // namespace

LlaSummaryResult summarise_almanac(const AlmanacTable& table, const LlaRunHooks& hooks,
                                   const NoteSink& notes, const std::string& sp3_name) {
  LlaSummaryResult result;
  if (table.count == 0) return result;
  if (hooks.stop_requested && hooks.stop_requested()) return result;
  Sp3Opening sp3 = open_sp3_file(sp3_name);
  if (failed(sp3.failure)) {
    result.failure = sp3.failure;
    return result;
  }
  FileScan scan(table, hooks, sp3_name);
  const bool whole_pass = scan.run(sp3.file);
  if (whole_pass) result.damage = input_damage(sp3.file, sp3_name);
  close_text_file(sp3.file);
  result.failure = report_scans(scan, whole_pass, hooks, notes, &result.run);
  return result;
}
