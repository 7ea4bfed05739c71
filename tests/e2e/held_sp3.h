// Keys 8 and 9 caught mid-file: sp3.txt of the example set becomes a FIFO that
// stops after half of its epochs, so the program blocks in its read exactly
// there; what it wrote by then is compared with a full run of the same session.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/example_inputs.h"
#include "e2e/held_fifo.h"
#include "e2e/pty_harness.h"

namespace e2e {

// Epochs of the example's 96 that the held FIFO lets through.
constexpr size_t kHeldEpochs = 48;

// Replaces sp3.txt in `dir` (a program that has it open keeps reading the
// old file) with a FIFO of the example's sp3.txt, held before the epoch line
// of epoch kHeldEpochs until release().
inline std::unique_ptr<HeldFifo> hold_example_sp3(const TempDir& dir) {
  const std::string content = read_example("sp3.txt");
  return std::make_unique<HeldFifo>(dir.file_path("sp3.txt"), content,
                                    std::vector<size_t>{offset_of_line(content, '*', kHeldEpochs)});
}

// True when `part` is the first whole lines of `full`: nothing, or at least
// `header_lines` lines (a header block is never cut), each the same as in
// the full run.
inline ::testing::AssertionResult whole_lines_of(const std::string& full, const std::string& part,
                                                 size_t header_lines) {
  if (part.empty()) return ::testing::AssertionSuccess();
  if (part.back() != '\n') {
    return ::testing::AssertionFailure() << "it ends in part of a line:\n" << part;
  }
  const size_t lines = static_cast<size_t>(std::count(part.begin(), part.end(), '\n'));
  if (lines < header_lines) {
    return ::testing::AssertionFailure()
           << "it holds " << lines << " lines of the " << header_lines << "-line header block:\n"
           << part;
  }
  if (full.compare(0, part.size(), part) != 0) {
    return ::testing::AssertionFailure() << "its lines are not those of the full run, in order:\n"
                                         << part << "\n--- the full run wrote ---\n"
                                         << full;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
