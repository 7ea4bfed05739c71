// Key 8's per-satellite statistics and the run's threshold counts.
#include "sp3/lla_stats.h"

#include <cmath>
#include <cstdio>

namespace {

// Start values of the running minimum and maximum, far outside any real
// difference, so the first sample sets both.
constexpr double kStatsStartMin = 1e69;
constexpr double kStatsStartMax = -1e69;

constexpr double kDegreesPerTurn = 360.0;   // degrees, for the longitude wrap
constexpr double kHalfTurnDegrees = 180.0;  // degrees

// Folds one signed difference (degrees or km) into an axis's minimum,
// maximum and sum of absolute values.
void fold_difference(AxisStats* axis, double difference) {
  if (difference < axis->min) axis->min = difference;
  if (difference > axis->max) axis->max = difference;
  axis->abs_sum += std::fabs(difference);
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

void fold_lla_differences(LlaDifferenceStats* stats, const LlaPoint& almanac, const LlaPoint& sp3) {
  fold_difference(&stats->latitude, sp3.latitude - almanac.latitude);
  fold_difference(&stats->longitude, wrap_longitude_difference(sp3.longitude - almanac.longitude));
  fold_difference(&stats->altitude, sp3.altitude - almanac.altitude);
  stats->sample_count += 1.0;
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
