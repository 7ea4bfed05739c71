// A histogram of the 3-D error in log-spaced buckets, for medians and
// percentiles whose memory does not grow with the number of samples.
//
// Bucket k holds values in [floor * ratio^k, floor * ratio^(k+1)) km, the
// first one also every value below the floor and the last every value above
// the ceiling. A quantile is given as the geometric middle of its bucket,
// held within the smallest and largest value seen: with ratio 1.02 that is
// at most sqrt(1.02) - 1 = 0.995 % from the exact value, for every value
// from the floor to the ceiling. Counts are whole numbers, so histograms add
// up to the same figures in any order.
#pragma once
#include <cstdint>
#include <vector>

// Ratio of the bucket edges: at most 1 % error for a quantile.
inline constexpr double kBucketRatio = 1.02;
// Values from 1 cm to 1,000,000 km get buckets of their own (1280 buckets).
inline constexpr double kBucketFloorKm = 1e-5;
inline constexpr double kBucketCeilingKm = 1e6;
int log_bucket_count();

struct LogHistogram {
  // Per bucket, empty until the first value comes (most bins of a file
  // hold none).
  std::vector<uint64_t> counts;
  uint64_t total = 0;
  double smallest = 0.0;  // km, of the values added; 0 while total is 0
  double largest = 0.0;
};

// The bucket of a value in km (0 for anything at or below the floor, not a
// number included).
int log_bucket_of(double km);
// The geometric middle of bucket k, km.
double log_bucket_middle(int bucket);

void add_to_histogram(LogHistogram* histogram, double km);
// Adds every count of `from`; smallest and largest become those of both.
void merge_histogram(LogHistogram* into, const LogHistogram& from);

// The nearest-rank quantile q (0 < q <= 1): the value of rank ceil(q * total)
// in ascending order, as the middle of its bucket, held within smallest and
// largest. 0 for an empty histogram.
double histogram_quantile(const LogHistogram& histogram, double q);
