// Menu key 8: latitude, longitude and altitude differences, SP3 minus almanac,
// for every almanac satellite.
#pragma once
#include <cstdint>
#include <string>

#include "input/failure.h"
#include "orbit/gps_time.h"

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

// The satellite's almanac and SP3 positions at the epoch compare_sp3_epoch
// handled last.
extern LlaPoint almanac_lla;
extern LlaPoint sp3_lla;

extern int16_t current_prn;
extern LlaDifferenceStats lla_stats;
extern LlaSummaryRun lla_run;

// What a run does besides the report, each part optional (null: nothing).
// The interactive screen stops on a key, shows a star per satellite and the
// spreadsheet note; a run for a script does none of it.
struct LlaRunHooks {
  bool (*stop_requested)();  // asked before each satellite; true ends the run there
  void (*satellite_done)();  // after each satellite, with or without a row
  void (*block_started)();   // SUMM_LLA.CSV is open for the run's first row, header not written
};

// Every almanac satellite in table order against sp3.txt, read afresh for
// each: a row per satellite with samples appended to SUMM_LLA.CSV (a header
// block before the first), the counts in lla_run, the notes and warnings on
// the note sink. A run stopped by its hook has lla_run.satellites_done below
// almanac_table.count. Fails when sp3.txt cannot be opened or the report
// file cannot be written; every file it opened is closed when it returns.
Failure summarise_almanac(const LlaRunHooks& hooks);

// Menu key 8: the screen around summarise_almanac: title, stars, the
// threshold lines and the wait for a key. A key waiting before a satellite
// returns at once. A failure is left to the caller to show.
Failure run_lla_summary();

// The closing lines that count the satellites over the width threshold, as
// the screen shows them (each starts with a line break; empty when none is).
std::string lla_threshold_lines(const LlaSummaryRun& run);

bool compare_sp3_epoch();
// Folds one epoch's differences, sp3 minus almanac, into lla_stats (the run
// passes almanac_lla and sp3_lla).
void accumulate_differences(const LlaPoint& almanac, const LlaPoint& sp3);
// Counts a satellite with `stats` in `run` against the latitude and longitude
// width threshold (widths strictly greater than kLlaWidthThreshold).
void count_width_thresholds(const LlaDifferenceStats& stats, LlaSummaryRun* run);
// Start values of one satellite's statistics: min +1e69, max -1e69, sums 0.
void reset_lla_stats();

// Longitude difference wrapped into (-180, 180] degrees.
double wrap_longitude_difference(double degrees);
