// sp3.txt: the subset of the SP3 precise-orbit format the reports read
// (epoch lines and position lines), read strictly forward.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/failure.h"
#include "common/notes.h"
#include "platform/text_file.h"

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

// sp3.txt opened afresh for reading, or the failure (fatal_error, the
// not-found message) when it cannot be.
struct Sp3Opening {
  TextFile* file = nullptr;  // the caller closes it (close_text_file)
  Failure failure;
};
Sp3Opening open_sp3_file();

// Advances `file` to the next epoch line whose six fields all parse; false
// at end of file.
bool next_sp3_epoch(TextFile* file, Sp3Epoch* epoch);
// Reads on within the current epoch to the position line of `prn`. A line
// whose number and X, Y, Z do not all parse, or whose X, Y, Z are all equal,
// gives invalid_data after the bell and the warning on `notes`; `position`
// is zeroed first, so it never keeps values from an earlier line.
Sp3PositionOutcome find_sp3_position(TextFile* file, int16_t prn, Sp3Position* position,
                                     const NoteSink& notes);

// The GPS PRN a position line names: "P  5", "P05" and "PG05" give 5; another
// system letter (R, E, C, J, ...) gives -1, as do a line that is not a
// position line and one without a satellite number (or with a negative one).
int sp3_line_prn(const char* line);

// The pieces of a line as the reader classifies them, for a report that
// reads sp3.txt itself (piece: the characters, not null-terminated).
// The PRN as sp3_line_prn gives it.
int sp3_piece_prn(const TextPiece& piece);
// The six fields of an epoch line ("*" first); false unless all six parse.
bool parse_sp3_epoch(const TextPiece& piece, Sp3Epoch* epoch);
// Number and X, Y, Z of a GPS position line; false unless all four parse.
bool parse_sp3_position(const TextPiece& piece, Sp3Position* position);
// X, Y, Z all equal (as 0.000000 written three times): no valid data.
bool sp3_position_lacks_data(const Sp3Position& position);
// The bell and "PRN does not have valid data" on `notes`.
void warn_invalid_sp3_data(const NoteSink& notes);
// The bell and the note that sp3.txt gave no epoch line that parses.
void warn_no_sp3_epoch(const NoteSink& notes);
