// Menu key 8: latitude, longitude and altitude differences, SP3 minus almanac,
// for every almanac satellite.
#pragma once
#include <cstdint>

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
// handled last; accumulate_differences folds in sp3_lla - almanac_lla.
extern LlaPoint almanac_lla;
extern LlaPoint sp3_lla;

extern int16_t current_prn;
extern LlaDifferenceStats lla_stats;
extern LlaSummaryRun lla_run;

void run_lla_summary();
bool compare_sp3_epoch();
void accumulate_differences();
// Counts the current satellite in lla_run against the latitude and longitude
// width threshold (widths strictly greater than kLlaWidthThreshold).
void count_width_thresholds();
// Start values of one satellite's statistics: min +1e69, max -1e69, sums 0.
void reset_lla_stats();

// Longitude difference wrapped into (-180, 180] degrees.
double wrap_longitude_difference(double degrees);
