// SEM almanacs (.al3), the other layout the public GPS almanac comes in,
// read into records in the units of the YUMA reader.
//
// Line 1 holds the number of records and a title, line 2 the 10-bit week and
// the time of applicability (s); then each record gives its PRN, SVN and
// average URA, three lines of three numbers (eccentricity, inclination offset
// from 0.30 semicircles, rate of right ascension; sqrt(A), right ascension at
// the week, argument of perigee; mean anomaly, af0, af1), its health and its
// configuration. Angles are in semicircles, rates in semicircles/s. The blank
// lines between records differ from file to file, so after line 2 the file is
// read as tokens separated by white space and only their order counts. Lines
// come in pieces of at most 189 characters as in every input file, and the
// end of a piece ends a token.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "orbit/types.h"
#include "platform/text_file.h"

// Characters from the start of a file that decide whether it is SEM: its
// first two line pieces at most (peek_text this many for is_sem_almanac).
inline constexpr size_t kSemHeaderLength = size_t{2} * kLinePieceLength;

// Records read at most: one more than the table holds, so that the caller
// can refuse a 33rd record as for YUMA, and an endless input ends.
inline constexpr int kSemRecordLimit = kMaxAlmanacRecords + 1;

struct SemRecord {
  // The record in the YUMA reader's units: angles in rad, rates in rad/s,
  // the inclination (0.30 + offset) x pi. week: the header's week as written
  // (10 bits, for the caller to resolve with resolve_week); toa: the header's.
  AlmanacRecord record;
  // The token each field was read from, by the YUMA field order (0 ID,
  // 1 Health, 2 Eccentricity, 3 Time of App, ..., 12 week; almanac_field_name
  // names them): Time of App and week are the header's tokens. A token that
  // holds no number was read as 0, as a YUMA field is.
  std::array<std::string, kAlmanacFieldCount> texts;
};

// The findings on the file as a whole (SemFinding) are declared with the
// almanac reading (input/almanac.h), which carries them.
struct SemAlmanac {
  bool recognised = false;         // lines 1 and 2 are a SEM header; when not, nothing else is set
  int declared_count = 0;          // line 1's number of records
  std::string title;               // the rest of line 1, white space trimmed
  int file_week = 0;               // line 2's week as written
  double toa = 0.0;                // line 2's time of applicability, s
  std::vector<SemRecord> records;  // the whole records in file order, at most kSemRecordLimit
  std::vector<SemFinding> findings;  // in the order found
};

// True when the first characters of a file's text (as peek_text gives them,
// at least kSemHeaderLength of them unless the file is shorter) open a SEM
// almanac: a first line piece holding a whole number then, after a blank, any
// title, and a second holding a whole number and a number, nothing else but
// blanks. A YUMA almanac ("****" header lines, or "ID:" first) never does.
bool is_sem_almanac(const char* text, size_t length);

// Reads a SEM almanac from `file`'s first line on, through read_text_piece,
// to its end or to the kSemRecordLimit-th record. Findings: line 1's count
// differing from the records in the file (once the file was read to its end;
// the records present are used), and a record cut short by the file's end
// (named by its PRN, not used). Not recognised (and nothing more read than
// the two line pieces) when is_sem_almanac would say no. The caller keeps the
// file and closes it.
SemAlmanac read_sem_almanac(TextFile* file);
