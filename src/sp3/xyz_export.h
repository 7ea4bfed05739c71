// Menu key 9's export: X, Y, Z differences, SP3 minus almanac, for one
// chosen satellite, one row per epoch of sp3.txt appended to DIFF_XYZ.CSV.
#pragma once
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "common/notes.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "platform/text_file.h"

// The GPS PRNs key 9 (and `gpsalm xyz`) accepts.
inline constexpr int16_t kFirstXyzPrn = 1;
inline constexpr int16_t kLastXyzPrn = 32;

struct XyzExportResult {
  Failure failure;
  double rows_written = 0.0;  // data rows appended by the export
  // A compressed SP3 file whose data ended at damage (input_damage): the
  // rows are those of the text before it.
  Failure damage;
};

// Appends one block to DIFF_XYZ.CSV for the PRN, reading `sp3`, which the
// caller has just opened (and closes), to its end: a row for every epoch
// with a valid position line of the PRN; an epoch without one is skipped and
// counted, and the warning after the block says how many were
// (warn_skipped_sp3_epochs; a PRN in no epoch at all gets "PRN not found in
// following SP3 file"). The block is written under the file's lock, from its
// first line to its last (the wait said on `notes`). Warnings go to `notes`.
// Fails (report_file) when the report cannot be opened or written; it is
// closed either way, and the rows already written stay. `sp3_name` is the
// file as the warnings name it (sp3.txt unless given).
XyzExportResult export_xyz_differences(const AlmanacTable& table, TextFile* sp3, int16_t prn,
                                       const NoteSink& notes,
                                       const std::string& sp3_name = kSp3FileName);
// The line the screen shows after an export of `rows` rows: " N lines saved\n",
// or nothing for one row or none.
std::string xyz_saved_line(double rows);
// PRN of an answer: its leading decimal integer, 0 when there is none.
int16_t parse_prn_answer(const char* answer);
