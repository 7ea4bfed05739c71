// The note the report screens show under the name of the CSV file they
// append to: the file opens directly in a spreadsheet. One text for the two
// comparison reports and the visibility plan.
#pragma once

// Writes the note to standard output.
void write_spreadsheet_note();
