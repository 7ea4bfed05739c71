// SUMM_LLA.CSV: one row per satellite of the LLA difference summary.
#pragma once

// Appends the current satellite's row (and the header block for the run's
// first satellite). Ends the program with exit code 1 when the file cannot be
// opened or written.
void write_lla_summary_row();
