// What the two comparison reports share about their CSV files.
#pragma once

#include "input/failure.h"
#include "input/spreadsheet_note.h"  // write_spreadsheet_note, shared with the plan

// A report file that could not be opened or written: the caller rings the
// bell, shows `message` and ends with exit code 1. Rows already written stay.
Failure report_file_failure(const char* file, const char* message);
