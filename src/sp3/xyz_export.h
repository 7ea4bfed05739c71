// Menu key 9: X, Y, Z differences, SP3 minus almanac, for one chosen satellite.
#pragma once
#include <cstdint>

extern double rows_written;

void run_xyz_difference();
// Appends one block to DIFF_XYZ.CSV for the PRN, reading sp3_file, which the
// caller has just opened.
void export_xyz_differences(int16_t prn);
// PRN of an answer: its leading decimal integer, 0 when there is none.
int16_t parse_prn_answer(const char* answer);
