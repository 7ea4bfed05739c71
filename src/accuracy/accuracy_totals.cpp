// Bin totals in whole quanta, their merge and their figures.
#include "accuracy/accuracy_totals.h"

#include <algorithm>
#include <cmath>

namespace {

// Median and percentile of the table.
constexpr double kMedian = 0.5;
constexpr double kPercentile95 = 0.95;

// Turns a sum into a double only once it is complete, so rounding happens once and not at each
// addition.
double from_quanta(Int128 quanta) { return static_cast<double>(quanta) * kSumQuantumKm; }

double rms_of(Int128 squares, uint64_t samples) {
  // An empty bin would divide 0 by 0 and give NaN.
  if (samples == 0) return 0.0;
  // The quotient is in quanta squared and its root in quanta, so one factor of kSumQuantumKm is
  // enough: squares of 18,000,000 over 2 samples give 9,000,000, a root of 3000 quanta, 0.003 km.
  return std::sqrt(static_cast<double>(squares) / static_cast<double>(samples)) * kSumQuantumKm;
}

}  // namespace

int64_t quantise_km(double km) {
  // llround has no defined result for NaN, so such a component adds nothing to the sums;
  // add_sample still counts the sample.
  if (std::isnan(km)) return 0;
  const double held = std::clamp(km, -kLargestSummedKm, kLargestSummedKm);
  // Rounds to the nearest quantum: 0.0123456 km is 12345.6 quanta and becomes 12346. The clamp
  // above limits the result to 1e12 either way, well within int64_t.
  return static_cast<int64_t>(std::llround(held / kSumQuantumKm));
}

void add_sample(BinTotals* bin, const SampleError& error) {
  const int64_t radial = quantise_km(error.radial);
  const int64_t along = quantise_km(error.along);
  const int64_t cross = quantise_km(error.cross);
  ++bin->samples;
  // The histogram takes the distance as it is; only the components that go into the sums are
  // rounded.
  add_to_histogram(&bin->error_3d, error.distance);
  bin->radial_sum += radial;
  // The cast must come before the product: at the clamp limit 1e12 times 1e12 is 1e24, far beyond
  // what int64_t holds (about 9.2e18).
  bin->radial_squares += static_cast<Int128>(radial) * radial;
  bin->along_squares += static_cast<Int128>(along) * along;
  bin->cross_squares += static_cast<Int128>(cross) * cross;
}

void merge_bin(BinTotals* into, const BinTotals& from) {
  into->samples += from.samples;
  into->pairs += from.pairs;
  merge_histogram(&into->error_3d, from.error_3d);
  into->radial_sum += from.radial_sum;
  into->radial_squares += from.radial_squares;
  into->along_squares += from.along_squares;
  into->cross_squares += from.cross_squares;
}

BinFigures bin_figures(const BinTotals& bin) {
  // The initialiser is positional, so its order must follow the fields of BinFigures. A bin
  // without samples returns with all its km figures 0, ahead of the division for the mean.
  BinFigures figures{bin.samples, bin.pairs, 0, 0, 0, 0, 0, 0, 0};
  if (bin.samples == 0) return figures;
  figures.median = histogram_quantile(bin.error_3d, kMedian);
  figures.p95 = histogram_quantile(bin.error_3d, kPercentile95);
  figures.max = bin.error_3d.largest;
  figures.radial_mean = from_quanta(bin.radial_sum) / static_cast<double>(bin.samples);
  figures.radial_rms = rms_of(bin.radial_squares, bin.samples);
  figures.along_rms = rms_of(bin.along_squares, bin.samples);
  figures.cross_rms = rms_of(bin.cross_squares, bin.samples);
  return figures;
}

AccuracyTotals empty_totals(const AgeBins& bins) {
  AccuracyTotals totals;
  totals.bins = bins;
  // count() is -1 when there are no edges; without the max the cast would make that an enormous
  // size.
  totals.per_bin.resize(static_cast<size_t>(std::max(0, bins.count())));
  return totals;
}

void add_aged_sample(AccuracyTotals* totals, double age_days, const SampleError& error) {
  const int bin = age_bin_of(totals->bins, age_days);
  if (bin < 0) {
    // Such a sample is still offered to the two accumulators below, which depend on the age alone
    // and not on the bins.
    ++totals->outside;
  } else {
    add_sample(&totals->per_bin[static_cast<size_t>(bin)], error);
  }
  if (age_days >= kNearToaFromDays && age_days < kNearToaToDays) {
    add_to_histogram(&totals->near_toa, error.distance);
  }
  if (age_days >= kWeeksFromDays && age_days < kWeeksToDays) {
    add_to_histogram(&totals->weeks, error.distance);
  }
}

void merge_totals(AccuracyTotals* into, const AccuracyTotals& from) {
  // Bins are matched by index and their edges are not compared, so both sides must come from the
  // same AgeBins.
  for (size_t b = 0; b < into->per_bin.size() && b < from.per_bin.size(); ++b) {
    merge_bin(&into->per_bin[b], from.per_bin[b]);
  }
  into->outside += from.outside;
  merge_histogram(&into->near_toa, from.near_toa);
  merge_histogram(&into->weeks, from.weeks);
  into->wrong_era.insert(into->wrong_era.end(), from.wrong_era.begin(), from.wrong_era.end());
}

AccuracyTotals coarsen_totals(const AccuracyTotals& from, const AgeBins& bins) {
  AccuracyTotals coarse = empty_totals(bins);
  coarse.outside = from.outside;
  coarse.near_toa = from.near_toa;
  coarse.weeks = from.weeks;
  coarse.wrong_era = from.wrong_era;
  // With equal edges each bin maps onto itself and no pair is counted twice; counts already lost
  // in `from` stay lost.
  coarse.pairs_known = from.pairs_known && bins.edges == from.bins.edges;
  for (int b = 0; b < from.bins.count(); ++b) {
    const BinTotals& fine = from.per_bin[static_cast<size_t>(b)];
    // A fine bin lies wholly within one coarse bin or wholly outside them.
    const int into = age_bin_of(bins, from.bins.edges[static_cast<size_t>(b)]);
    // The lower edge picks the coarse bin and the upper edge must not pass its end. With coarse
    // edges 0, 7, 14 the fine bin [3, 4) gives bin 0, and 4 <= 7 holds; [14, 30) gives -1.
    const bool inside = into >= 0 && from.bins.edges[static_cast<size_t>(b) + 1] <=
                                         bins.edges[static_cast<size_t>(into) + 1];
    if (inside) {
      merge_bin(&coarse.per_bin[static_cast<size_t>(into)], fine);
    } else {
      // Only the sample count moves here, as `outside` holds no errors.
      coarse.outside += fine.samples;
    }
  }
  return coarse;
}

std::string int128_text(Int128 value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Digits from the magnitude, which for the most negative value does not
  // fit a signed number.
  __extension__ unsigned __int128 magnitude = negative
                                                  ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                                  : static_cast<unsigned __int128>(value);
  std::string digits;
  // Digits come out lowest first, so the sign is added last and the whole reversed: -120 is built
  // as "021-". Zero would yield no digits, hence the early return.
  while (magnitude > 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  if (negative) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

bool parse_int128(const std::string& text, Int128* value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) at = 1;
  // Also refuses an empty text and a lone "-", which leave no digit to read.
  if (at >= text.size() || text.size() - at > 38) return false;  // 38 digits always fit
  Int128 result = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    result = result * 10 + (text[at] - '0');
  }
  *value = negative ? -result : result;
  return true;
}
