// Key 8's statistics: per satellite, the smallest, largest and mean absolute
// latitude, longitude and altitude difference, SP3 minus almanac, and per run
// the satellites over the width threshold.
#pragma once
#include <cstdint>
#include <string>

#include "orbit/calendar.h"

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
  CalendarText epoch_text;    // of the satellite's first SP3 epoch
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

// Start values of one satellite's statistics: min +1e69, max -1e69, sums 0.
LlaDifferenceStats fresh_lla_stats();
// Folds one epoch's differences, sp3 minus almanac, into `stats`.
void fold_lla_differences(LlaDifferenceStats* stats, const LlaPoint& almanac, const LlaPoint& sp3);
// Counts a satellite with `stats` in `run` against the latitude and longitude
// width threshold (widths strictly greater than kLlaWidthThreshold).
void count_width_thresholds(const LlaDifferenceStats& stats, LlaSummaryRun* run);
// Longitude difference wrapped into (-180, 180] degrees.
double wrap_longitude_difference(double degrees);

// The closing lines that count the satellites over the width threshold, as
// the screen shows them (each starts with a line break; empty when none is).
std::string lla_threshold_lines(const LlaSummaryRun& run);
