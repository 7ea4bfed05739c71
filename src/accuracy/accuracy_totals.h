// What the age table, the chart and the histogram file are made of: per age
// bin the counts, the 3-D error's histogram and the sums of the error
// components; the two word accumulators; the wrong-era pairs.
//
// The sums are whole numbers of a fixed quantum (1 mm, squares in mm^2),
// held in 128 bits, so that the per-file totals add up to the same figures
// in any order: the table is byte for byte the same for any -j and for the
// merge of histogram files, which a floating-point sum would not be. Each
// component is rounded to the millimetre once, as it is added (no figure of
// the table shows less than 10 m); a component beyond +-1,000,000 km (no
// orbit error comes near) is held there, so no sum can overflow.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "accuracy/age_bins.h"
#include "accuracy/log_histogram.h"

__extension__ typedef __int128 Int128;

// The quantum of the sums, km (1 mm), and the largest component added.
inline constexpr double kSumQuantumKm = 1e-6;
inline constexpr double kLargestSummedKm = 1e6;

// One error component, in quanta.
int64_t quantise_km(double km);

// One age bin.
struct BinTotals {
  uint64_t samples = 0;
  uint64_t pairs = 0;         // satellite-pairs (almanac, SP3 file, PRN) with samples in the bin
  LogHistogram error_3d;      // km
  Int128 radial_sum = 0;      // quanta
  Int128 radial_squares = 0;  // quanta^2
  Int128 along_squares = 0;
  Int128 cross_squares = 0;
};

// One sample's error, km.
struct SampleError {
  double distance;  // 3-D
  double radial;    // almanac minus SP3: positive is an almanac orbit too high
  double along;
  double cross;
};

void add_sample(BinTotals* bin, const SampleError& error);
void merge_bin(BinTotals* into, const BinTotals& from);

// The figures of the table's row of a bin, km.
struct BinFigures {
  uint64_t samples;
  uint64_t pairs;
  double median;
  double p95;
  double max;
  double radial_mean;
  double radial_rms;
  double along_rms;
  double cross_rms;
};
BinFigures bin_figures(const BinTotals& bin);

// An almanac and an SP3 file whose positions are unrelated (median 3-D
// error above kWrongEraMedianKm): a 10-bit week resolved into the wrong
// 1024-week era.
struct WrongEraPair {
  std::string almanac;
  std::string sp3;
  double median_km;
};
inline constexpr double kWrongEraMedianKm = 20000.0;

// Ages of the chart's line in words, days: [-3, 3) and [14, 30).
inline constexpr double kNearToaFromDays = -3.0;
inline constexpr double kNearToaToDays = 3.0;
inline constexpr double kWeeksFromDays = 14.0;
inline constexpr double kWeeksToDays = 30.0;

struct AccuracyTotals {
  AgeBins bins;
  std::vector<BinTotals> per_bin;  // bins.count() of them
  uint64_t outside = 0;            // samples outside the first and last edge
  LogHistogram near_toa;           // 3-D error of the samples in [-3, 3)
  LogHistogram weeks;              // and in [14, 30)
  std::vector<WrongEraPair> wrong_era;
  // False once bins have been added into coarser ones: a satellite-pair
  // with samples in two of them would count twice, so the table shows no
  // pair counts.
  bool pairs_known = true;
};

AccuracyTotals empty_totals(const AgeBins& bins);
// Adds one sample of age `age_days` where it belongs. The caller counts the
// pairs.
void add_aged_sample(AccuracyTotals* totals, double age_days, const SampleError& error);
// Adds `from`, which has the same edges, into `into`; its wrong-era pairs follow
// those of `into`.
void merge_totals(AccuracyTotals* into, const AccuracyTotals& from);
// `from` with bins whose edges are all among those of from.bins (see
// edges_coarsen), each the sum of the bins of `from` within it; what falls
// outside counts as outside; the pair counts are not known after it, unless
// the edges are the same.
AccuracyTotals coarsen_totals(const AccuracyTotals& from, const AgeBins& bins);

// Decimal text of a 128-bit whole number, and back; false for other text.
std::string int128_text(Int128 value);
bool parse_int128(const std::string& text, Int128* value);
