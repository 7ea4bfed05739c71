// What the two comparison reports share about their CSV files.
#pragma once

// The note that the report's file opens directly in a spreadsheet.
void write_spreadsheet_note();

// Ends the program after a report file could not be opened or written: bell,
// `message`, every file closed, exit code 1. Rows already written stay.
[[noreturn]] void report_file_failed(const char* message);
