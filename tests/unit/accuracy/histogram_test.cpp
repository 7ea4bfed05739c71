// The log histogram's quantiles against the exact ones, and the histogram
// file: written exactly, read back, added up, refused when cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "accuracy/accuracy_report.h"
#include "accuracy/histogram_file.h"
#include "accuracy/log_histogram.h"

namespace {

// sqrt(ratio) - 1: the most a bucket's geometric middle is from a value in it.
const double kQuantileBound = std::sqrt(kBucketRatio) - 1.0;

// The nearest-rank quantile of `values`: rank ceil(q n), counted from 1.
double exact_quantile(std::vector<double> values, double q) {
  // Sorts the function's own copy, since `values` is passed by value; the caller's vector keeps
  // its draw order. It must not be empty, because rank 1 reads the first element.
  std::sort(values.begin(), values.end());
  // With 10 values, q 0.95 gives ceil(9.5) = 10, the last one. With 2 values, q 0.01 gives
  // ceil(0.02) = 1. The lower limit of 1 keeps q = 0 from giving index -1.
  const double rank = std::max(1.0, std::ceil(q * static_cast<double>(values.size())));
  return values[static_cast<size_t>(rank) - 1];
}

TEST(LogHistogram, MedianAndPercentileWithinOnePercentOfTheExactOnes) {
  const struct {
    const char* name;
    size_t count;
    double log_mean;  // of the natural logarithm of the values, km
    double log_spread;
  } cases[] = {
      {"one sample", 1, 0.0, 1.0},
      {"two samples", 2, 0.0, 1.0},
      {"ten near toa", 10, 0.0, 0.5},
      {"a thousand at weeks", 1000, 3.5, 1.0},
      {"a hundred thousand over every size", 100000, 2.0, 4.0},
      {"centimetres to megametres", 50000, 0.0, 6.0},
  };
  std::mt19937_64 random(2026);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::lognormal_distribution<double> draw(c.log_mean, c.log_spread);
    std::vector<double> values;
    LogHistogram histogram;
    for (size_t k = 0; k < c.count; ++k) {
      // The widest spreads can draw values beyond the buckets' range. Clamping to a factor of two
      // inside both ends keeps every sample where the bound is meant to hold, and the same clamped
      // value goes to the exact list and to the histogram.
      const double v = std::clamp(draw(random), 2 * kBucketFloorKm, kBucketCeilingKm / 2);
      values.push_back(v);
      add_to_histogram(&histogram, v);
    }
    for (double q : {0.5, 0.95, 0.01, 1.0}) {
      const double exact = exact_quantile(values, q);
      const double estimate = histogram_quantile(histogram, q);
      // The error is relative, as the bound comes from a ratio of bucket edges; the clamp keeps
      // `exact` away from zero.
      EXPECT_LE(std::fabs(estimate - exact) / exact, kQuantileBound)
          << "q " << q << ": " << estimate << " against " << exact;
    }
  }
  // Ties the bound to the one percent of the test's name: it holds while the bucket ratio is below
  // 1.01 squared, 1.0201.
  EXPECT_LT(kQuantileBound, 0.01);
  EXPECT_EQ(histogram_quantile(LogHistogram{}, 0.5), 0.0);
}

TEST(LogHistogram, MemoryDoesNotGrowWithTheSamples) {
  LogHistogram histogram;
  // The remainder runs from 0 to 4999, so the values go from 0.001 to 5 km and each comes 40
  // times.
  for (int k = 0; k < 200000; ++k) add_to_histogram(&histogram, 0.001 * (k % 5000 + 1));
  EXPECT_EQ(histogram.counts.size(), static_cast<size_t>(log_bucket_count()));
  EXPECT_EQ(histogram.total, 200000u);
}

// Totals of some samples spread over the default bins, with words, outside
// samples and a wrong-era pair with awkward names.
AccuracyTotals some_totals(uint64_t seed, int samples) {
  // Seven edges make six bins. Ages are drawn from -40 to 40, so about a quarter of the samples
  // fall outside them.
  AccuracyTotals totals = empty_totals(AgeBins{{-30, -7, -3, 0, 3, 7, 30}});
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> age(-40.0, 40.0);
  std::lognormal_distribution<double> size(0.5, 1.0);
  std::normal_distribution<double> part(0.0, 1.0);
  for (int k = 0; k < samples; ++k) {
    const double d = size(random);
    add_aged_sample(
        &totals, age(random),
        SampleError{d, -0.5 + 0.2 * part(random), d * part(random), 0.2 * d * part(random)});
  }
  // Integer division plus one gives every bin at least one pair, even without samples: 200 samples
  // give 2 + 1 = 3.
  for (BinTotals& bin : totals.per_bin) bin.pairs = bin.samples / 96 + 1;
  totals.wrong_era.push_back(WrongEraPair{"alm, \"2019\".txt", "orbits 2000.sp3", 41389.25});
  return totals;
}

std::string shown(const AccuracyTotals& totals) {
  return accuracy_table(totals) + wrong_era_text(totals) + accuracy_chart(totals);
}

TEST(HistogramFile, ABlockReadsBackAsTheSameTableAndChart) {
  const AccuracyTotals totals = some_totals(1, 5000);
  AccuracyTotals back;
  std::string error;
  ASSERT_TRUE(read_histogram_text(histogram_block(totals), &back, &error)) << error;
  EXPECT_EQ(shown(back), shown(totals));
  // Comparing the blocks as well catches a difference that the printed table and chart could round
  // away.
  EXPECT_EQ(histogram_block(back), histogram_block(totals));
}

TEST(HistogramFile, BlocksOfPartsAddUpToTheWhole) {
  AccuracyTotals whole = some_totals(1, 3000);
  const AccuracyTotals second = some_totals(2, 4000);
  // One file holding both blocks, as two runs appending to it leave it.
  AccuracyTotals back;
  std::string error;
  ASSERT_TRUE(read_histogram_text(histogram_block(whole) + histogram_block(second), &back, &error))
      << error;
  // Merging changes `whole` in place, so its own block has to be written before this.
  merge_totals(&whole, second);
  EXPECT_EQ(shown(back), shown(whole));
  // Both parts carry the same wrong-era pair, and both entries are kept: adding up does not drop
  // duplicates.
  EXPECT_EQ(back.wrong_era.size(), 2u);
}

TEST(HistogramFile, TextThatIsNotWholeBlocksIsRefused) {
  const std::string block = histogram_block(some_totals(3, 500));
  const std::string other_bins = histogram_block(empty_totals(AgeBins{{-5, 5}}));
  const size_t last_line = block.rfind("end,");
  const size_t counts = block.find("counts,");
  std::string changed_count = block;
  // Puts a digit before the first count, so that 4 would become 14. The line keeps its form, and
  // only the sums can show the change.
  changed_count.insert(changed_count.find(':', counts) + 1, "1");
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "no histogram block"},
      {"cut before its end line", block.substr(0, last_line), "cut short"},
      {"a line lost", block.substr(0, counts) + block.substr(block.find('\n', counts) + 1),
       "not whole"},
      {"a count changed", changed_count, "not whole"},
      {"another text", "almanac,sp3,prn\n", "not the start"},
      {"blocks of other bins", block + other_bins, "other bins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccuracyTotals back;
    std::string error;
    EXPECT_FALSE(read_histogram_text(c.text, &back, &error));
    // Looks for the case's own words, so a text refused for another reason still fails.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
