// SUMM_LLA.CSV: one row per satellite of the LLA difference summary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/failure.h"
#include "sp3/lla_stats.h"

// The report file key 8 appends to.
inline constexpr const char* kLlaReportName = "SUMM_LLA.CSV";

// Appends the row of the satellite `prn` with its `stats`, and the header
// block before it when `first_of_run` (the run's first satellite, whatever
// became of it); then `block_started`, when given, is called once the file
// is open and before the block is written. The header's third line names
// `sample_interval` ("15 min", "5 min", "30 s"; sample_interval_label).
// Fails (report_file) when the file cannot be opened or written; the file is
// closed either way.
Failure write_lla_summary_row(int16_t prn, const LlaDifferenceStats& stats, bool first_of_run,
                              const std::function<void()>& block_started = {},
                              const std::string& sample_interval = "15 min");
