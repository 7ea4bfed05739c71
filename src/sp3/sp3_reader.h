// sp3.txt: the subset of the SP3 precise-orbit format the reports read
// (epoch lines and position lines), read strictly forward.
#pragma once
#include <cstdint>

#include "input/failure.h"
#include "platform/text_file.h"

inline constexpr int kSp3LineSize = 200;
inline constexpr int kSp3ReadLimit = 190;

extern TextFile* sp3_file;
extern char sp3_line[kSp3LineSize];

struct Sp3Epoch {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hour;
  int16_t minute;
  double seconds;
};

struct Sp3Position {
  int16_t prn;
  double x;  // km, ECEF, as the file gives it
  double y;
  double z;
};

enum class Sp3PositionOutcome { found, epoch_ended, end_of_file, invalid_data };

// Opens sp3.txt afresh as sp3_file; fails (fatal_error, the not-found
// message) when it cannot.
Failure open_sp3_file();
// Closes sp3_file if open.
void close_sp3_file();
// Advances to the next epoch line whose six fields all parse; false at end of file.
bool next_sp3_epoch(Sp3Epoch* epoch);
// Reads on within the current epoch to the position line of `prn`. A line
// whose number and X, Y, Z do not all parse, or whose X, Y, Z are all equal,
// gives invalid_data after the bell and the warning on the note sink; `position` is zeroed
// first, so it never keeps values from an earlier line.
Sp3PositionOutcome find_sp3_position(int16_t prn, Sp3Position* position);

// The GPS PRN a position line names: "P  5", "P05" and "PG05" give 5; another
// system letter (R, E, C, J, ...) gives -1, as do a line that is not a
// position line and one without a satellite number (or with a negative one).
int sp3_line_prn(const char* line);
