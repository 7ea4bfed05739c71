// The histogram file of --histograms and --merge: the totals of a run as CSV
// text, every count and sum written exactly (whole numbers, the largest and
// smallest error as the shortest text that reads back the same), so that
// the merge of the files of the parts of an archive gives the whole run's
// table and chart byte for byte.
//
// A run appends one block; a file may hold many (runs side by side append
// under the file's lock), and --merge adds every block of every file. A
// block:
//
//   gpsalm accuracy histograms,1
//   edges,-400,-240,...,400
//   buckets,1.02,1e-05,1280
//   bin,INDEX,SAMPLES,PAIRS,SMALLEST,LARGEST,RADIAL_SUM,RADIAL_SQUARES,ALONG_SQUARES,CROSS_SQUARES
//   counts,INDEX,BUCKET:COUNT,BUCKET:COUNT,...       (the bin's nonzero buckets)
//   words,near|weeks,TOTAL,SMALLEST,LARGEST,BUCKET:COUNT,...
//   outside,COUNT
//   wrong_era,ALMANAC,SP3,MEDIAN_KM
//   end,LINES                                          (the lines of the block before it)
//
// Sums are in the quanta of accuracy_totals.h; bins without samples have no
// lines; names are CSV fields.
#pragma once
#include <string>
#include <vector>

#include "accuracy/accuracy_totals.h"

// The block of `totals`, each line ending in a line feed.
std::string histogram_block(const AccuracyTotals& totals);

// Every block of a file's text, added up. False with a message when the
// text holds no block, a line that does not parse, a block cut short, or
// blocks of different edges or buckets.
bool read_histogram_text(const std::string& text, AccuracyTotals* totals, std::string* error);
