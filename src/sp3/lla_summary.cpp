// Menu key 8: for every almanac satellite, the latitude, longitude and
// altitude differences, SP3 minus almanac, over the epochs of sp3.txt, folded
// into per-satellite statistics and reported one row per satellite.
//
// Each satellite scans the file from its first line, epoch by epoch, until
// its first epoch that cannot be compared or the end of the file. The scans
// of all satellites are driven by one pass over the file, each with its own
// state, so the file is read once instead of once per satellite; the notes
// each scan writes are held and shown, with its row, in table order once the
// scans before it have been shown.
#include "sp3/lla_summary.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "input/almanac.h"
#include "input/notes.h"
#include "orbit/constants.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/satellite_position.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "sp3/lla_report.h"
#include "sp3/report_file.h"
#include "sp3/sp3_reader.h"

int16_t current_prn;
LlaDifferenceStats lla_stats;
LlaSummaryRun lla_run;

namespace {

// Start values of the running minimum and maximum, far outside any real
// difference, so the first sample sets both.
constexpr double kStatsStartMin = 1e69;
constexpr double kStatsStartMax = -1e69;

constexpr double kDegreesPerTurn = 360.0;   // degrees, for the longitude wrap
constexpr double kHalfTurnDegrees = 180.0;  // degrees

// Line pieces read between two key tests: a test is a system call, and this
// many pieces take well under a millisecond.
constexpr unsigned kPiecesBetweenKeyTests = 1024;

// Latitude and longitude (degrees) and altitude (km) of an ECEF position given
// in km. False when the conversion gave up; the point holds its last estimate.
bool geodetic_of_km(double x, double y, double z, LlaPoint* point) {
  double height = 0.0;
  int passes = ecef_to_geodetic(x * kMetresPerKilometre, y * kMetresPerKilometre,
                                z * kMetresPerKilometre, &point->latitude, &point->longitude,
                                &height);
  point->altitude = height / kMetresPerKilometre;
  return passes != 0;
}

void report_no_convergence(int64_t epoch_seconds) {
  note_bell();
  note_stdout("Vector to Geodetic conversion - did NOT converge at time -");
  note_stdout_printf("%s\n\n - SP3 May be faulty, please use another !!!",
                     calendar_text(epoch_seconds).text);
}

// Folds one signed difference (degrees or km) into an axis's minimum,
// maximum and sum of absolute values.
void fold_difference(AxisStats* axis, double difference) {
  if (difference < axis->min) axis->min = difference;
  if (difference > axis->max) axis->max = difference;
  axis->abs_sum += std::fabs(difference);
}

// ---------------------------------------------------------------- held notes

// A note of the note sink, kept to be shown later.
struct HeldNote {
  enum class Kind { colour, console, standard_output, bell } kind;
  int colour;
  std::string text;
};
using HeldNotes = std::vector<HeldNote>;

// Where the holding sink puts what it is given.
HeldNotes* holding_into = nullptr;

void hold_colour(int colour) { holding_into->push_back({HeldNote::Kind::colour, colour, {}}); }
void hold_console(const char* text) {
  holding_into->push_back({HeldNote::Kind::console, 0, text});
}
void hold_standard_output(const char* text) {
  holding_into->push_back({HeldNote::Kind::standard_output, 0, text});
}
void hold_bell() { holding_into->push_back({HeldNote::Kind::bell, 0, {}}); }

// While it lives, the note sink holds every note in the list last chosen.
class NoteHolder {
 public:
  NoteHolder()
      : previous_(set_note_sink(
            NoteSink{hold_colour, hold_console, hold_standard_output, hold_bell})) {}
  ~NoteHolder() {
    set_note_sink(previous_);
    holding_into = nullptr;
  }
  NoteHolder(const NoteHolder&) = delete;
  NoteHolder& operator=(const NoteHolder&) = delete;
  static void hold_into(HeldNotes* notes) { holding_into = notes; }

 private:
  NoteSink previous_;
};

void show_held(const HeldNotes& notes) {
  for (const HeldNote& note : notes) {
    switch (note.kind) {
      case HeldNote::Kind::colour: note_colour(note.colour); break;
      case HeldNote::Kind::console: note_console(note.text.c_str()); break;
      case HeldNote::Kind::standard_output: note_stdout(note.text.c_str()); break;
      case HeldNote::Kind::bell: note_bell(); break;
    }
  }
}

// ---------------------------------------------------------------- the scans

// Where a satellite's scan of the file stands: waiting for the next epoch
// line, for its position line within the current epoch, or ended.
enum class ScanState { wants_epoch, wants_position, ended };

struct SatelliteScan {
  int16_t prn = 0;
  ScanState state = ScanState::wants_epoch;
  int16_t slot = -1;  // its almanac record, looked up at its first epoch
  bool looked_up = false;
  LlaDifferenceStats stats = fresh_lla_stats();
  LlaPoint almanac{};  // the almanac's point at the current epoch
  HeldNotes notes;
};

// What the pass learns about the file as a whole.
struct FileFacts {
  int epochs = 0;  // epoch lines that parse, counted up to two
  Sp3Epoch first{};
  Sp3Epoch second{};
  // The epoch being read: its calendar_seconds.
  int64_t epoch_seconds = 0;
};

// The scans of one run over sp3_file, one per almanac slot in table order.
class FileScan {
 public:
  explicit FileScan(const LlaRunHooks& hooks) : hooks_(hooks) {
    const int count = almanac_table.count;
    scans_.resize(static_cast<size_t>(count));
    for (int slot = 0; slot < count; ++slot) {
      SatelliteScan& scan = scans_[static_cast<size_t>(slot)];
      scan.prn = almanac_table.records[slot].prn;
      if (scan.prn >= 0) {
        next_with_prn_.push_back(first_with_prn_[scan.prn]);
        first_with_prn_[scan.prn] = slot;
      } else {
        next_with_prn_.push_back(-1);  // a negative PRN matches no position line
      }
    }
    active_ = count;
  }

  // Reads the file to its end, or until every scan has ended and the first
  // two epochs are known; false when the hook stopped it first.
  bool run() {
    NoteHolder holder;
    TextPiece piece{};
    uint64_t blocks_seen = sp3_file->blocks_read;
    unsigned pieces = 0;
    while (read_text_piece(sp3_file, kSp3PieceLength, &piece)) {
      if (hooks_.stop_requested != nullptr &&
          (++pieces >= kPiecesBetweenKeyTests || sp3_file->blocks_read != blocks_seen)) {
        pieces = 0;
        blocks_seen = sp3_file->blocks_read;
        if (hooks_.stop_requested()) return false;
      }
      if (piece.text[0] == 'P') {
        position_line(piece);
      } else if (piece.text[0] == '*') {
        star_line(piece);
      }
      if (active_ == 0 && facts_.epochs >= 2) break;
    }
    return true;
  }

  std::vector<SatelliteScan>& scans() { return scans_; }
  const FileFacts& facts() const { return facts_; }

 private:
  void end_scan(SatelliteScan& scan) {
    scan.state = ScanState::ended;
    --active_;
  }

  // A line beginning with a star ends the epoch of every scan still looking
  // for its position line; one that parses is the next epoch of the others.
  void star_line(const TextPiece& piece) {
    for (SatelliteScan& scan : scans_) {
      if (scan.state != ScanState::wants_position) continue;
      NoteHolder::hold_into(&scan.notes);
      note_prn_not_in_sp3(scan.prn);
      end_scan(scan);
    }
    Sp3Epoch epoch;
    if (!parse_sp3_epoch(piece, &epoch)) return;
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
    NoteHolder::hold_into(&scan.notes);
    if (scan.stats.sample_count == 0.0) scan.stats.epoch_text = calendar_text(facts_.epoch_seconds);
    if (!scan.looked_up) {
      scan.slot = find_almanac_index(scan.prn);
      scan.looked_up = true;
    }
    double age = 0.0;
    if (scan.slot < 0 || !almanac_epoch_lla(almanac_table.records[scan.slot], time,
                                            facts_.epoch_seconds, &scan.almanac, &age)) {
      end_scan(scan);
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
      NoteHolder::hold_into(&scan.notes);
      if (!parsed) {
        parsed = true;
        Sp3Position position;
        valid = parse_sp3_position(piece, &position) && !sp3_position_lacks_data(position);
        if (valid) converted = sp3_epoch_lla(position, facts_.epoch_seconds, &sp3);
      } else if (valid && !converted) {
        // A second record of the same PRN gets the same message.
        report_no_convergence(facts_.epoch_seconds);
      }
      if (!valid) {
        warn_invalid_sp3_data();
        end_scan(scan);
      } else if (!converted) {
        end_scan(scan);
      } else {
        fold_lla_differences(&scan.stats, scan.almanac, sp3);
        scan.state = ScanState::wants_epoch;
      }
    }
  }

  const LlaRunHooks& hooks_;
  std::vector<SatelliteScan> scans_;
  // Slots by PRN: the first slot with it, and each slot's next with the same.
  std::vector<int> first_with_prn_ = std::vector<int>(INT16_MAX + 1, -1);
  std::vector<int> next_with_prn_;
  int active_ = 0;
  FileFacts facts_;
};

// The screen's parts of a run.
void write_star() { stdout_write("*"); }

void write_summary_file_note() {
  stdout_write("Data will be appended to the file SUMM_LLA.CSV");
  write_spreadsheet_note();
}

constexpr LlaRunHooks kScreenHooks{key_waiting, write_star, write_summary_file_note};

// The satellites in table order, each with its held notes, then its row or
// the bell for none, then its star: all of them after a whole pass, or those
// whose scans had ended, up to the first still going, after a stop.
Failure report_scans(FileScan& scan, bool whole_pass, const LlaRunHooks& hooks) {
  const FileFacts& facts = scan.facts();
  const bool no_epoch = whole_pass && facts.epochs == 0;
  // A file without a usable epoch says so once, in place of a bell per satellite.
  if (no_epoch) warn_no_sp3_epoch();
  // A header is written only for a first satellite with samples, and a scan
  // that has one and has ended has met the file's second epoch line: after a
  // stop as after a whole pass, the header names the interval of a full run.
  const std::string interval =
      sample_interval_label(facts.epochs > 0 ? &facts.first : nullptr,
                            facts.epochs > 1 ? &facts.second : nullptr);
  for (SatelliteScan& satellite : scan.scans()) {
    if (!whole_pass && satellite.state != ScanState::ended) break;
    show_held(satellite.notes);
    current_prn = satellite.prn;
    lla_stats = satellite.stats;
    if (lla_stats.sample_count < 1.0) {
      if (!no_epoch) note_bell();
    } else {
      count_width_thresholds(lla_stats, &lla_run);
      Failure failure = write_lla_summary_row(current_prn, lla_stats, lla_run.satellites_done == 0,
                                              hooks.block_started, interval);
      if (failed(failure)) return failure;
    }
    if (hooks.satellite_done != nullptr) hooks.satellite_done();
    ++lla_run.satellites_done;
    check_signals();
  }
  return {};
}

}  // namespace

// A longitude difference in degrees, wrapped into (-180, 180]: two points
// either side of the 180-degree meridian are a small angle apart, not
// nearly 360 degrees.
double wrap_longitude_difference(double degrees) {
  double wrapped = std::fmod(degrees, kDegreesPerTurn);
  if (wrapped > kHalfTurnDegrees) {
    wrapped -= kDegreesPerTurn;
  } else if (wrapped <= -kHalfTurnDegrees) {
    wrapped += kDegreesPerTurn;
  }
  return wrapped;
}

void count_width_thresholds(const LlaDifferenceStats& stats, LlaSummaryRun* run) {
  if (std::fabs(stats.latitude.max - stats.latitude.min) > kLlaWidthThreshold) {
    ++run->lat_exceeded;
  }
  if (std::fabs(stats.longitude.max - stats.longitude.min) > kLlaWidthThreshold) {
    ++run->lon_exceeded;
  }
}

LlaDifferenceStats fresh_lla_stats() {
  const AxisStats start{kStatsStartMin, kStatsStartMax, 0.0};
  return LlaDifferenceStats{start, start, start, 0.0, CalendarText{}, 0.0};
}

void reset_lla_stats() { lla_stats = fresh_lla_stats(); }

void fold_lla_differences(LlaDifferenceStats* stats, const LlaPoint& almanac, const LlaPoint& sp3) {
  fold_difference(&stats->latitude, sp3.latitude - almanac.latitude);
  fold_difference(&stats->longitude, wrap_longitude_difference(sp3.longitude - almanac.longitude));
  fold_difference(&stats->altitude, sp3.altitude - almanac.altitude);
  stats->sample_count += 1.0;
}

void accumulate_differences(const LlaPoint& almanac, const LlaPoint& sp3) {
  fold_lla_differences(&lla_stats, almanac, sp3);
}

void note_prn_not_in_sp3(int16_t prn) {
  note_bell();
  note_stdout_printf("\nNOTE  --  PRN %d not found in SP3 file...\n", prn);
}

bool almanac_epoch_lla(const AlmanacRecord& record, const GpsTime& time, int64_t epoch_seconds,
                       LlaPoint* point, double* age_days) {
  const EcefPosition position =
      satellite_position(record, time.seconds_of_week, static_cast<int16_t>(time.week));
  *age_days = almanac_age_days;
  const bool converged =
      geodetic_of_km(position.x / kMetresPerKilometre, position.y / kMetresPerKilometre,
                     position.z / kMetresPerKilometre, point);
  if (converged) return true;
  // Elements that give no position, or none that can be converted, are the
  // almanac's fault, not the SP3 file's.
  if (!finite_position(position) || unusable_almanac_field(record) != nullptr) {
    warn_almanac_gives_no_position(record);
  } else {
    report_no_convergence(epoch_seconds);
  }
  return false;
}

bool sp3_epoch_lla(const Sp3Position& position, int64_t epoch_seconds, LlaPoint* point) {
  if (geodetic_of_km(position.x, position.y, position.z, point)) return true;
  report_no_convergence(epoch_seconds);
  return false;
}

std::string sample_interval_label(const Sp3Epoch* first, const Sp3Epoch* second) {
  // The label of 15-minute files, and of files whose interval is not known.
  constexpr const char* kFifteenMinutes = "15 min";
  if (first == nullptr || second == nullptr) return kFifteenMinutes;
  const auto minute_start = [](const Sp3Epoch& e) {
    return calendar_seconds(e.year, e.month, e.day, e.hour, e.minute, 0);
  };
  const double seconds = static_cast<double>(minute_start(*second) - minute_start(*first)) +
                         (second->seconds - first->seconds);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return kFifteenMinutes;
  char label[64];
  if (seconds == std::floor(seconds) && std::fmod(seconds, 60.0) == 0.0 &&
      seconds / 60.0 <= 2147483647.0) {
    std::snprintf(label, sizeof label, "%d min", static_cast<int>(seconds / 60.0));
  } else {
    std::snprintf(label, sizeof label, "%g s", seconds);
  }
  return label;
}

Failure summarise_almanac(const LlaRunHooks& hooks) {
  lla_run = LlaSummaryRun{0, 0, 0};
  reset_lla_stats();
  if (almanac_table.count == 0) return {};
  if (hooks.stop_requested != nullptr && hooks.stop_requested()) return {};
  Failure failure = open_sp3_file();
  if (failed(failure)) return failure;
  FileScan scan(hooks);
  const bool whole_pass = scan.run();
  close_sp3_file();
  return report_scans(scan, whole_pass, hooks);
}

std::string lla_threshold_lines(const LlaSummaryRun& run) {
  std::string lines;
  char line[80];
  if (run.lat_exceeded > 0) {
    std::snprintf(line, sizeof line, "\n%3d Satellite(s) exceeded 7 day, Latitude  Threshold",
                  run.lat_exceeded);
    lines += line;
  }
  if (run.lon_exceeded > 0) {
    std::snprintf(line, sizeof line, "\n%3d Satellite(s) exceeded 7 day, Longitude Threshold",
                  run.lon_exceeded);
    lines += line;
  }
  return lines;
}

Failure run_lla_summary() {
  console_clear_screen();
  stdout_write("\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n");
  // A key stops the run; the menu discards it.
  Failure failure = summarise_almanac(kScreenHooks);
  if (failed(failure) || lla_run.satellites_done < almanac_table.count) return failure;
  discard_waiting_keys();
  const std::string thresholds = lla_threshold_lines(lla_run);
  if (!thresholds.empty()) stdout_write(thresholds.c_str());
  stdout_write("\n\nPress any Key to return to Menu...");
  read_key();
  return {};
}
