// Menu key 9: X, Y, Z differences, SP3 minus almanac, for one chosen satellite.
#pragma once
#include <cstdint>
#include <string>

#include "input/failure.h"

// The GPS PRNs key 9 (and `gpsalm xyz`) accepts.
inline constexpr int16_t kFirstXyzPrn = 1;
inline constexpr int16_t kLastXyzPrn = 32;

// Data rows appended by the latest export.
extern double rows_written;

// Menu key 9, the screen: asks for PRNs and exports each, until an empty
// answer or a key waiting before the next. A failure (sp3.txt missing, the
// report file) is left to the caller to show.
Failure run_xyz_difference();
// Appends one block to DIFF_XYZ.CSV for the PRN, reading sp3_file, which the
// caller has just opened; counts its rows in rows_written, from 0. Warnings
// go to the note sink. Fails (report_file) when the file cannot be opened or
// written; it is closed either way.
Failure export_xyz_differences(int16_t prn);
// The line the screen shows after an export of `rows` rows: " N lines saved\n",
// or nothing for one row or none.
std::string xyz_saved_line(double rows);
// PRN of an answer: its leading decimal integer, 0 when there is none.
int16_t parse_prn_answer(const char* answer);
