// Menu key 8: for every almanac satellite, the latitude, longitude and
// altitude differences, SP3 minus almanac, over the epochs of sp3.txt, folded
// into per-satellite statistics and reported one row per satellite.
#include "sp3/lla_summary.h"

#include <cmath>
#include <cstdio>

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

LlaPoint almanac_lla;
LlaPoint sp3_lla;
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

// The almanac position of current_prn at the epoch, into almanac_lla.
// False (after its message) when the almanac lacks the PRN or the
// conversion gave up.
bool almanac_epoch_position(const Sp3Epoch& epoch, int64_t epoch_seconds) {
  int16_t slot = find_almanac_index(current_prn);
  if (slot < 0) return false;
  GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                        epoch.minute, epoch.seconds);
  EcefPosition position = satellite_position(almanac_table.records[slot], time.seconds_of_week,
                                             static_cast<int16_t>(time.week));
  if (lla_stats.sample_count == 0.0) lla_stats.age_at_first_epoch = almanac_age_days;
  if (!geodetic_of_km(position.x / kMetresPerKilometre, position.y / kMetresPerKilometre,
                      position.z / kMetresPerKilometre, &almanac_lla)) {
    report_no_convergence(epoch_seconds);
    return false;
  }
  return true;
}

// The SP3 position of current_prn in the current epoch, into sp3_lla.
bool sp3_epoch_position(int64_t epoch_seconds) {
  Sp3Position position;
  switch (find_sp3_position(current_prn, &position)) {
    case Sp3PositionOutcome::found:
      break;
    case Sp3PositionOutcome::epoch_ended:
      note_bell();
      note_stdout_printf("\nNOTE  --  PRN %d not found in SP3 file...\n", current_prn);
      return false;
    case Sp3PositionOutcome::end_of_file:
    case Sp3PositionOutcome::invalid_data:
      return false;
  }
  if (!geodetic_of_km(position.x, position.y, position.z, &sp3_lla)) {
    report_no_convergence(epoch_seconds);
    return false;
  }
  return true;
}

// One satellite: its scan of a freshly opened sp3.txt, then its row.
Failure summarise_satellite(const LlaRunHooks& hooks) {
  Failure failure = open_sp3_file();
  if (failed(failure)) return failure;
  while (compare_sp3_epoch()) {
    accumulate_differences(almanac_lla, sp3_lla);
    check_signals();
  }
  if (lla_stats.sample_count < 1.0) {
    note_bell();
  } else {
    count_width_thresholds(lla_stats, &lla_run);
    failure = write_lla_summary_row(current_prn, lla_stats, lla_run.satellites_done == 0,
                                    hooks.block_started);
  }
  close_sp3_file();
  return failure;
}

// The screen's parts of a run.
void write_star() { stdout_write("*"); }

void write_summary_file_note() {
  stdout_write("Data will be appended to the file SUMM_LLA.CSV");
  write_spreadsheet_note();
}

constexpr LlaRunHooks kScreenHooks{key_waiting, write_star, write_summary_file_note};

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

void reset_lla_stats() {
  const AxisStats start{kStatsStartMin, kStatsStartMax, 0.0};
  lla_stats = LlaDifferenceStats{start, start, start, 0.0, CalendarText{}, 0.0};
}

bool compare_sp3_epoch() {
  Sp3Epoch epoch;
  if (!next_sp3_epoch(&epoch)) return false;
  int64_t epoch_seconds = epoch_calendar_seconds(epoch.year, epoch.month, epoch.day, epoch.hour,
                                                 epoch.minute, epoch.seconds);
  if (lla_stats.sample_count == 0.0) lla_stats.epoch_text = calendar_text(epoch_seconds);
  return almanac_epoch_position(epoch, epoch_seconds) && sp3_epoch_position(epoch_seconds);
}

void accumulate_differences(const LlaPoint& almanac, const LlaPoint& sp3) {
  fold_difference(&lla_stats.latitude, sp3.latitude - almanac.latitude);
  fold_difference(&lla_stats.longitude,
                  wrap_longitude_difference(sp3.longitude - almanac.longitude));
  fold_difference(&lla_stats.altitude, sp3.altitude - almanac.altitude);
  lla_stats.sample_count += 1.0;
}

Failure summarise_almanac(const LlaRunHooks& hooks) {
  lla_run = LlaSummaryRun{0, 0, 0};
  for (int slot = 0; slot < almanac_table.count; ++slot) {
    current_prn = almanac_table.records[slot].prn;
    reset_lla_stats();
    if (hooks.stop_requested != nullptr && hooks.stop_requested()) return {};
    Failure failure = summarise_satellite(hooks);
    if (failed(failure)) return failure;
    if (hooks.satellite_done != nullptr) hooks.satellite_done();
    ++lla_run.satellites_done;
    check_signals();
  }
  return {};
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
  // A key stops the run before the next satellite; the menu discards it.
  Failure failure = summarise_almanac(kScreenHooks);
  if (failed(failure) || lla_run.satellites_done < almanac_table.count) return failure;
  discard_waiting_keys();
  const std::string thresholds = lla_threshold_lines(lla_run);
  if (!thresholds.empty()) stdout_write(thresholds.c_str());
  stdout_write("\n\nPress any Key to return to Menu...");
  read_key();
  return {};
}
