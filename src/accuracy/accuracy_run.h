// The accuracy run over many SP3 files: each read once, in the calling
// thread, and compared with every almanac on `threads` worker threads (one
// almanac against one file at a time, so the last files of a run keep every
// thread busy); the comparisons are handed back in file order, each as soon
// as it and every one before it are done, so what is made of them does not depend on the
// number of threads and memory stays flat in the number of files (at most
// 2 x threads files are held at a time).
//
// The calling thread alone reads files, hands results on and checks for
// signals (at every piece it reads and at least every kSignalCheckMs while
// it waits for a worker): the workers only compute, on memory, so a signal
// can end the program at any time.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "accuracy/file_comparison.h"

inline constexpr int kSignalCheckMs = 100;
// Most -j takes.
inline constexpr int kMaxAccuracyThreads = 256;

// Called in the calling thread with each file's index and comparison, in
// file order; false stops the run (the comparisons under way are finished
// and dropped).
using ComparisonSink = std::function<bool(size_t file, FileComparison& comparison)>;

// Compares every file of `sp3_paths` with every almanac. With `threads` 1
// everything happens in the calling thread. True when every comparison was
// handed on; false when the sink stopped the run.
bool run_accuracy_files(const std::vector<std::string>& sp3_paths,
                        const std::vector<AlmanacInput>& almanacs, const AccuracySettings& settings,
                        int threads, const ComparisonSink& sink);
