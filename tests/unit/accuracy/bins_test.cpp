// Age bins of the accuracy table: the default edges, half-open bins, labels,
// --bins, and the sums that give the same figures in any order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "accuracy/accuracy_totals.h"
#include "accuracy/age_bins.h"

namespace {

// Pins down how an age finds its bin and how errors are added up inside one. Edges come from
// default_age_bins or parse_age_edges; age_bin_of turns an age into an index into them, and
// age_bin_label turns that index into text. Samples then go through add_sample or add_aged_sample
// into integer-like totals, which are merged or coarsened before bin_figures derives the means and
// RMS values. The tests share no state, so they can run in any order.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AgeBins, TheDefaultEdgesAreDaysNearToaThenWeeksThenMonths) {
  const std::vector<double> expected = {-400, -240, -120, -60, -30, -14, -7,  -6,  -5,
                                        -4,   -3,   -2,   -1,  0,   1,   2,   3,   4,
                                        5,    6,    7,    14,  30,  60,  120, 240, 400};
  EXPECT_EQ(default_age_edges(), expected);
  EXPECT_EQ(default_age_bins(400).edges, expected);
  // A maximum age just past 400 adds an infinite edge at each end, so the 27 default edges become
  // 29 and the bins 28.
  const AgeBins beyond = default_age_bins(400.5);
  ASSERT_EQ(beyond.edges.size(), expected.size() + 2);
  EXPECT_EQ(beyond.edges.front(), -kInf);
  EXPECT_EQ(beyond.edges.back(), kInf);
}

TEST(AgeBins, EachAgeFallsInTheHalfOpenBinThatHoldsIt) {
  const AgeBins bins = default_age_bins(400);
  const AgeBins beyond = default_age_bins(1000);
  const struct {
    double age;
    const char* label;         // in the default bins; nullptr: outside
    const char* beyond_label;  // with --max-age above 400
  } cases[] = {
      {-400.0, "[-400, -240)", "[-400, -240)"},
      {-400.5, nullptr, "(-inf, -400)"},
      {-0.0001, "[-1, 0)", "[-1, 0)"},
      {0.0, "[0, 1)", "[0, 1)"},
      {6.99, "[6, 7)", "[6, 7)"},
      {7.0, "[7, 14)", "[7, 14)"},
      {399.99, "[240, 400)", "[240, 400)"},
      {400.0, nullptr, "[400, inf)"},
      {900.0, nullptr, "[400, inf)"},
      {std::nan(""), nullptr, nullptr},
  };
  // Both bin sets are asked about the same age, and a negative index means no bin holds it. The
  // null labels are turned into "outside" before the comparison, since a null pointer must not be
  // compared as a string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    const int bin = age_bin_of(bins, c.age);
    EXPECT_EQ(bin < 0 ? std::string("outside") : age_bin_label(bins, bin),
              c.label == nullptr ? "outside" : c.label);
    const int far = age_bin_of(beyond, c.age);
    EXPECT_EQ(far < 0 ? std::string("outside") : age_bin_label(beyond, far),
              c.beyond_label == nullptr ? "outside" : c.beyond_label);
  }
}

// An empty edge list in a case stands for a refusal, so the expected result of the parse follows
// from it. Blanks around a number and a leading plus are accepted, an exponent is not.
TEST(AgeBins, BinsOptionTakesIncreasingDecimalEdges) {
  const struct {
    const char* text;
    std::vector<double> edges;  // empty: refused
    const char* named;          // in the message when refused
    // clang-format off
  } cases[] = {
      {"-5,5", {-5, 5}, nullptr},
      {" -1, 0.5 ,+2", {-1, 0.5, 2}, nullptr},
      {"5,-5", {}, "'-5'"},
      {"1,1", {}, "increase"},
      {"a,1", {}, "'a'"},
      {"1,,2", {}, "''"},
      {"1e3,2000", {}, "'1e3'"},
      {"1", {}, "1 edges"},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,"
       "33,34,35,36,37",
       {}, "38 edges"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> edges;
    std::string error;
    const bool read = parse_age_edges(c.text, &edges, &error);
    EXPECT_EQ(read, !c.edges.empty()) << error;
    if (read) {
      EXPECT_EQ(edges, c.edges);
    } else {
      // Only refused cases reach this line; the accepted ones have a null `named`, which find must
      // not be given.
      EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
  }
}

TEST(AgeBins, CoarserEdgesAddUpTheFinerBins) {
  // Coarsening needs each new edge to be an existing one: -7, 0 and 7 are default edges, but 0.5
  // would split the bin [0, 1).
  EXPECT_TRUE(edges_coarsen(default_age_edges(), {-7, 0, 7}));
  EXPECT_FALSE(edges_coarsen(default_age_edges(), {-7, 0.5, 7}));
  AccuracyTotals fine = empty_totals(default_age_bins(400));
  for (double age : {-6.5, -0.5, 0.5, 3.5, 10.0, 100.0}) {
    add_aged_sample(&fine, age, SampleError{1.0, -0.5, 0.5, 0.25});
  }
  const AccuracyTotals coarse = coarsen_totals(fine, AgeBins{{-7, 0, 7}});
  ASSERT_EQ(coarse.per_bin.size(), 2u);
  EXPECT_EQ(coarse.per_bin[0].samples, 2u);  // -6.5, -0.5
  EXPECT_EQ(coarse.per_bin[1].samples, 2u);  // 0.5, 3.5
  EXPECT_EQ(coarse.outside, 2u);             // 10, 100
  // Index 13 is the bin [0, 1), which holds the 0.5 sample alone. The coarse bin adds the 3.5
  // sample with the same radial error, so its sum is exactly double.
  EXPECT_EQ(coarse.per_bin[1].radial_sum, fine.per_bin[13].radial_sum * 2);
}

// Random sample errors of realistic sizes, some with large components.
std::vector<SampleError> random_errors(size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::lognormal_distribution<double> size(0.0, 1.5);
  std::normal_distribution<double> part(0.0, 1.0);
  std::vector<SampleError> errors;
  for (size_t k = 0; k < count; ++k) {
    // The size is e to the power 1.5 z for a normal z: 1 km at z = 0, about 20 km at z = 2. The
    // braces below evaluate their draws left to right, so the sequence of random numbers is fixed.
    const double s = size(random);
    errors.push_back(
        SampleError{s, -0.5 + 0.1 * part(random), s * part(random), 0.3 * part(random)});
  }
  return errors;
}

TEST(BinTotals, SumsOfWholeQuantaGiveTheSameFiguresInAnyOrder) {
  const std::vector<SampleError> errors = random_errors(20000, 7);
  // Three ways to the same totals: in order, backwards, and in parts merged.
  BinTotals forward, backward, parts[4];
  // Each error enters all three routes once; k % 4 deals 5,000 of the 20,000 to each part.
  for (size_t k = 0; k < errors.size(); ++k) {
    add_sample(&forward, errors[k]);
    add_sample(&backward, errors[errors.size() - 1 - k]);
    add_sample(&parts[k % 4], errors[k]);
  }
  BinTotals merged;
  // The parts are merged out of order on purpose, so a total that depended on merge order would
  // show up.
  for (int p : {3, 1, 0, 2}) merge_bin(&merged, parts[p]);
  for (const BinTotals* other : {&backward, &merged}) {
    const BinFigures a = bin_figures(forward);
    const BinFigures b = bin_figures(*other);
    // Exactly equal, not near: the table prints them.
    EXPECT_EQ(a.radial_mean, b.radial_mean);
    EXPECT_EQ(a.radial_rms, b.radial_rms);
    EXPECT_EQ(a.along_rms, b.along_rms);
    EXPECT_EQ(a.cross_rms, b.cross_rms);
    EXPECT_EQ(a.median, b.median);
    EXPECT_EQ(a.p95, b.p95);
    EXPECT_EQ(a.max, b.max);
  }
  // And the figures are those of the samples, to the quantum.
  double radial = 0.0, along = 0.0;
  for (const SampleError& e : errors) {
    radial += e.radial;
    along += e.along * e.along;
  }
  const double n = static_cast<double>(errors.size());
  // Each component rounded to 1 mm: the mean within half of it.
  EXPECT_NEAR(bin_figures(forward).radial_mean, radial / n, 0.5e-6);
  // Rounding moves each component by at most 0.5e-6 km, and so the RMS by no more than that.
  EXPECT_NEAR(bin_figures(forward).along_rms, std::sqrt(along / n), 1e-6);
}

TEST(BinTotals, AComponentBeyondAnyOrbitIsHeldAndNothingOverflows) {
  BinTotals bin;
  // Every component is held at the limit with its sign kept, so the mean and RMS of 1,000 equal
  // samples are the limit itself.
  for (int k = 0; k < 1000; ++k) add_sample(&bin, SampleError{1e12, -1e12, 1e12, 1e300});
  const BinFigures f = bin_figures(bin);
  EXPECT_EQ(f.radial_mean, -kLargestSummedKm);
  EXPECT_EQ(f.along_rms, kLargestSummedKm);
  EXPECT_EQ(f.cross_rms, kLargestSummedKm);
}

TEST(BinTotals, HundredTwentyEightBitSumsReadBackFromText) {
  // The square of INT64_MAX is about 8.507e37, within a signed 128-bit range but far outside 64
  // bits.
  const Int128 big = static_cast<Int128>(INT64_MAX) * INT64_MAX;
  for (Int128 value : {Int128{0}, Int128{-1}, Int128{123456789}, big, -big}) {
    Int128 back = 0;
    ASSERT_TRUE(parse_int128(int128_text(value), &back)) << int128_text(value);
    EXPECT_TRUE(back == value) << int128_text(value);
  }
  // Checks the digits themselves, as a round trip alone would pass if writing and reading shared
  // the same mistake.
  EXPECT_EQ(int128_text(-big).substr(0, 5), "-8507");
  Int128 ignored = 0;
  // Unlike the edges of --bins, these numbers may not carry a plus sign.
  for (const char* bad : {"", "-", "12a", "1.5", "+3"})
    EXPECT_FALSE(parse_int128(bad, &ignored)) << bad;
}

}  // namespace
