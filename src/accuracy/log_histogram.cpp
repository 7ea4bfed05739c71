// Log-spaced buckets: the bucket of a value, merging, nearest-rank quantiles.
#include "accuracy/log_histogram.h"

#include <algorithm>
#include <cmath>

namespace {

// ln(ratio), for the bucket of a value.
const double kLogRatio = std::log(kBucketRatio);

int bucket_count() {
  // ln(1e11) / ln(1.02) is about 1279.04, rounded up to 1280 so that the last bucket reaches past
  // the ceiling.
  return static_cast<int>(std::ceil(std::log(kBucketCeilingKm / kBucketFloorKm) / kLogRatio));
}

}  // namespace

int log_bucket_count() {
  // Worked out once, on the first call.
  static const int count = bucket_count();
  return count;
}

int log_bucket_of(double km) {
  // Written as a negated comparison so that not-a-number also lands in bucket 0 and never reaches
  // the logarithm.
  if (!(km > kBucketFloorKm)) return 0;
  const double k = std::floor(std::log(km / kBucketFloorKm) / kLogRatio);
  const int last = log_bucket_count() - 1;
  // Compared as a double before the cast, since an infinite or huge value does not fit an int. For
  // 0.001 km, ln(100) / ln(1.02) is about 232.6, so bucket 232.
  return k >= last ? last : static_cast<int>(k);
}

double log_bucket_middle(int bucket) {
  return kBucketFloorKm * std::pow(kBucketRatio, static_cast<double>(bucket) + 0.5);
}

void add_to_histogram(LogHistogram* histogram, double km) {
  if (histogram->counts.empty())
    histogram->counts.assign(static_cast<size_t>(log_bucket_count()), 0);
  ++histogram->counts[static_cast<size_t>(log_bucket_of(km))];
  // The first value replaces the initial 0 whatever its size, so the total must be raised only
  // after both tests.
  if (histogram->total == 0 || km < histogram->smallest) histogram->smallest = km;
  if (histogram->total == 0 || km > histogram->largest) histogram->largest = km;
  ++histogram->total;
}

void merge_histogram(LogHistogram* into, const LogHistogram& from) {
  // An empty histogram's smallest is a mere 0 and must not pull down the other's.
  if (from.total == 0) return;
  if (into->counts.empty()) into->counts.assign(static_cast<size_t>(log_bucket_count()), 0);
  for (size_t k = 0; k < from.counts.size() && k < into->counts.size(); ++k) {
    into->counts[k] += from.counts[k];
  }
  if (into->total == 0 || from.smallest < into->smallest) into->smallest = from.smallest;
  if (into->total == 0 || from.largest > into->largest) into->largest = from.largest;
  into->total += from.total;
}

double histogram_quantile(const LogHistogram& histogram, double q) {
  if (histogram.total == 0) return 0.0;
  const double exact_rank = std::ceil(q * static_cast<double>(histogram.total));
  // Rank 3 for the median of 5 values. A rank of 0 would be met by bucket 0 even when it is empty.
  const uint64_t rank = exact_rank < 1.0 ? 1 : static_cast<uint64_t>(exact_rank);
  uint64_t seen = 0;
  for (size_t k = 0; k < histogram.counts.size(); ++k) {
    seen += histogram.counts[k];
    if (seen >= rank) {
      const double middle = log_bucket_middle(static_cast<int>(k));
      // With a single value of 0 km the middle of bucket 0 lies above it, and the clamp brings the
      // result back to 0.
      return std::clamp(middle, histogram.smallest, histogram.largest);
    }
  }
  return histogram.largest;
}
