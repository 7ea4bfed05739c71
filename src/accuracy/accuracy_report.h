// What the accuracy run prints and appends: the age table, the wrong-era
// list, the chart with its line in words, the outliers, and the rows of
// --rows. Pure text from the totals; the caller writes it.
#pragma once
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "accuracy/accuracy_totals.h"
#include "accuracy/file_comparison.h"

// The chart's scale: 0.1 km to 10,000 km, three rows a decade.
inline constexpr double kChartLowestKm = 0.1;
inline constexpr double kChartHighestKm = 10000.0;
inline constexpr int kChartRowsPerDecade = 3;
// A satellite-pair whose 3-D RMS is above this many times the median of the
// bin holding its middle age is an outlier.
inline constexpr double kOutlierFactor = 10.0;

// The table: a title, the column header and a row per bin holding samples,
// then "Outside the edges: N samples" when there are any (and a note when
// the pair counts are not known); each line at most 79 characters, each
// ending in a line feed.
std::string accuracy_table(const AccuracyTotals& totals);

// The wrong-era pairs, a heading and one line each (empty when there are none).
std::string wrong_era_text(const AccuracyTotals& totals);

// The chart: the median ('#') and the 95th percentile (':') of the 3-D error
// of each bin from the first to the last holding samples as bars on a
// logarithmic scale, two to six columns a bin (as many as fit), with the
// bins' edges below; then the line in words. 19 lines, none longer than 79
// characters.
std::string accuracy_chart(const AccuracyTotals& totals);

// The line in words about the samples within 3 days of toa and those of
// [14, 30) days: "Within 3 days of toa: median 1.1 km, 95% under 2.9 km;
// 2-4 weeks: 38 km", "none" for either without samples. At most 80 characters.
std::string words_line(const AccuracyTotals& totals);

// One satellite-pair of the run, kept for the outliers: a SatellitePair
// with the SP3 file it came from.
struct KeptPair {
  size_t almanac;
  size_t sp3;
  int16_t prn;
  int16_t health;
  float age_first_days;
  float age_last_days;
  double rms_3d_km;
};

// The outliers among `pairs` (see kOutlierFactor), a heading and one line
// each with almanac, SP3 file, PRN, health and ages; empty when there are none.
std::string outliers_text(const AccuracyTotals& totals, const std::vector<KeptPair>& pairs,
                          const std::vector<std::string>& almanac_names,
                          const std::vector<std::string>& sp3_names);

// The header line of --rows, with its line feed.
std::string accuracy_rows_header();
// The rows of one SP3 file's comparison, each with its line feed.
std::string accuracy_rows(const FileComparison& comparison,
                          const std::vector<AlmanacInput>& almanacs, const std::string& sp3_name);

// A field of a CSV line: as it is, or quoted with its quotes doubled when it
// holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);
