// Menu key 8: latitude, longitude and altitude differences, SP3 minus almanac,
// for every almanac satellite.
#pragma once
#include <cstdint>
#include <string>

#include "input/failure.h"
#include "orbit/gps_time.h"
#include "orbit/types.h"
#include "sp3/sp3_reader.h"

// Width (max - min) of a satellite's latitude or longitude difference beyond
// which the summary counts it, degrees (5.4 minutes of arc; the closing lines
// call it the 7-day threshold).
inline constexpr double kLlaWidthThreshold = 0.09;

struct AxisStats {
  double min;
  double max;
  double abs_sum;
};

struct LlaDifferenceStats {
  AxisStats latitude;   // degrees
  AxisStats longitude;  // degrees
  AxisStats altitude;   // km
  double sample_count;
  CalendarText epoch_text;
  double age_at_first_epoch;  // days
};

struct LlaSummaryRun {
  int16_t satellites_done;
  int16_t lat_exceeded;
  int16_t lon_exceeded;
};

// Where one epoch puts the satellite: latitude and longitude in degrees,
// altitude in km.
struct LlaPoint {
  double latitude;
  double longitude;
  double altitude;
};

// The satellite reported last by summarise_almanac, and its statistics.
extern int16_t current_prn;
extern LlaDifferenceStats lla_stats;
extern LlaSummaryRun lla_run;

// What a run does besides the report, each part optional (null: nothing).
// The interactive screen stops on a key, shows a star per satellite and the
// spreadsheet note; a run for a script does none of it.
struct LlaRunHooks {
  // Asked before sp3.txt is opened and, while it is read, after every block
  // read and every 1024 line pieces; true ends the run there.
  bool (*stop_requested)();
  void (*satellite_done)();  // after each satellite, with or without a row
  void (*block_started)();   // SUMM_LLA.CSV is open for the run's first row, header not written
};

// Every almanac satellite in table order against sp3.txt, read once for all
// of them, each satellite with the scan of its own from the file's first
// line: a row per satellite with samples appended to SUMM_LLA.CSV (a header
// block before the first), the counts in lla_run, the notes and warnings on
// the note sink, each satellite's after those of the satellites before it.
// A run stopped by its hook reports the satellites whose scans had ended,
// as far as they follow one another from the first (possibly none), and has
// lla_run.satellites_done below almanac_table.count. Fails when sp3.txt
// cannot be opened or the report file cannot be written; every file it
// opened is closed when it returns.
Failure summarise_almanac(const LlaRunHooks& hooks);

// Menu key 8: the screen around summarise_almanac: title, stars, the
// threshold lines and the wait for a key. A key waiting before or while
// sp3.txt is read returns at once. A failure is left to the caller to show.
Failure run_lla_summary();

// The closing lines that count the satellites over the width threshold, as
// the screen shows them (each starts with a line break; empty when none is).
std::string lla_threshold_lines(const LlaSummaryRun& run);

// Start values of one satellite's statistics: min +1e69, max -1e69, sums 0.
LlaDifferenceStats fresh_lla_stats();
void reset_lla_stats();  // lla_stats = fresh_lla_stats()
// Folds one epoch's differences, sp3 minus almanac, into `stats`.
void fold_lla_differences(LlaDifferenceStats* stats, const LlaPoint& almanac, const LlaPoint& sp3);
// The same into lla_stats.
void accumulate_differences(const LlaPoint& almanac, const LlaPoint& sp3);
// Counts a satellite with `stats` in `run` against the latitude and longitude
// width threshold (widths strictly greater than kLlaWidthThreshold).
void count_width_thresholds(const LlaDifferenceStats& stats, LlaSummaryRun* run);

// Longitude difference wrapped into (-180, 180] degrees.
double wrap_longitude_difference(double degrees);

// One satellite at one epoch, as both ways of reading the file compute it.
// The almanac's point of `record` at `time` (the epoch's, calendar_seconds
// `epoch_seconds`), with the almanac's age at that time in *age_days. False
// after its message on the note sink when the conversion to latitude and
// longitude gave up: the almanac record's PRN and field when the record gives
// no finite position or has an unusable field (unusable_almanac_field),
// otherwise the epoch's time and "SP3 May be faulty".
bool almanac_epoch_lla(const AlmanacRecord& record, const GpsTime& time, int64_t epoch_seconds,
                       LlaPoint* point, double* age_days);
// The point of a position line's X, Y, Z (km); false after the message when
// the conversion gave up.
bool sp3_epoch_lla(const Sp3Position& position, int64_t epoch_seconds, LlaPoint* point);
// The bell and "NOTE -- PRN n not found in SP3 file" on the note sink.
void note_prn_not_in_sp3(int16_t prn);

// The sample interval line 3 of SUMM_LLA.CSV names, from the file's first two
// epochs: whole minutes as "%d min", otherwise seconds as "%g s"; "15 min"
// when there is no second epoch (null) or it does not come after the first.
std::string sample_interval_label(const Sp3Epoch* first, const Sp3Epoch* second);
