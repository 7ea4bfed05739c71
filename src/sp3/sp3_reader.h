// sp3.txt: the subset of the SP3 precise-orbit format the reports read
// (epoch lines and position lines), read strictly forward. The file is
// sp3.txt unless a run was given another name (--sp3); the messages about it
// name it as given, shown as file text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/failure.h"
#include "common/notes.h"
#include "input/input_files.h"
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

// The SP3 file `name` opened afresh for reading, or the failure
// (fatal_error, the not-found message naming it) when it cannot be.
struct Sp3Opening {
  TextFile* file = nullptr;  // the caller closes it (close_text_file)
  Failure failure;
};
Sp3Opening open_sp3_file(const std::string& name = kSp3FileName);

// Advances `file` to the next epoch line whose six fields all parse and name
// a real date and time (sp3_epoch_is_real); false at end of file.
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
// The bell and "WARNING  --  sp3.txt.gz ended early: gzip data damaged or
// cut short: ..." on `notes` for a run whose SP3 file ended at damage
// (input_damage); nothing when `damage` is none.
void warn_sp3_ended_early(const Failure& damage, const NoteSink& notes);
// The bell and the note that the SP3 file `name` gave no epoch line that
// parses ("sp3.txt holds no epoch line the program can read...").
void warn_no_sp3_epoch(const NoteSink& notes, const std::string& name = kSp3FileName);

// ---------------------------------------------------------------- epoch lines

// The line numbers of a forward read: pieces come in up to 189 characters,
// so the number moves on at the piece after one that ends its line.
struct Sp3LineCount {
  int64_t line = 0;  // of the last piece counted; the first line is 1
  bool at_line_start = true;
};
// The number of the line `piece`, the next piece read, belongs to.
int64_t count_sp3_line(Sp3LineCount* count, const TextPiece& piece);

// What an epoch line (a piece beginning with "*") is to the reports.
enum class Sp3EpochLine {
  epoch,       // the next epoch
  unreadable,  // its six fields do not all parse: passed over, as ever
  not_a_date,  // no real date and time (month 13, 32 December, 24:00): not an epoch
  repeated,    // the time of the epoch before it again: that epoch is read once
};
// The epoch taken last, against which the next epoch line is judged.
struct Sp3EpochHistory {
  bool any = false;
  Sp3Epoch last{};
};
// True when an epoch names a real date and time: month 1-12, a day of that
// month, hour 0-23, minute 0-59, seconds from 0 to below 61 (a leap second).
bool sp3_epoch_is_real(const Sp3Epoch& epoch);
// Judges a parsed epoch against the one taken before it; an epoch that is
// taken becomes history's last.
Sp3EpochLine judge_sp3_epoch(const Sp3Epoch& epoch, Sp3EpochHistory* history);
// Parses and judges an epoch line piece; *epoch holds its fields unless it
// is unreadable.
Sp3EpochLine read_sp3_epoch_line(const TextPiece& piece, Sp3EpochHistory* history, Sp3Epoch* epoch);
// What is wrong with an epoch line that is not taken, for a message about
// the file: "line 52: '*  2026 13 24  0  0  0.00000000' is not a real date
// and time (epoch skipped)" or "line 98: '...' repeats the epoch before it
// (read once)", the text as the screen shows file text, without its line end
// and trailing blanks; empty for an epoch and for an unreadable line.
std::string sp3_epoch_line_problem(Sp3EpochLine kind, int64_t line, const TextPiece& piece);
// The problem on `notes` as key 8 and key 9 say it: the bell, then
// "WARNING  --  sp3.txt ..." for a line that is not a real date, "NOTE  --
// sp3.txt ..." for a repeated epoch, with the file's `name` in place of
// sp3.txt; nothing for the others.
void note_sp3_epoch_line(Sp3EpochLine kind, int64_t line, const TextPiece& piece,
                         const NoteSink& notes, const std::string& name = kSp3FileName);

// ---------------------------------------------------------------- one satellite's epochs

// How a satellite's scan of sp3.txt used the epochs it met.
struct Sp3EpochTally {
  int64_t used = 0;     // compared
  int64_t invalid = 0;  // its position line without valid data (X = Y = Z, or not parsed)
  int64_t absent = 0;   // no position line of it in that epoch
};
// True when the scan met epochs and none of them held a position line of
// the satellite: each report then says so in its own words.
bool sp3_prn_absent_from_file(const Sp3EpochTally& tally);
// What the scan of satellite `prn` says once it has ended, the bell first:
// with epochs skipped, "WARNING  --  PRN 5: 95 of 96 epochs used, 1 without
// valid data in SP3 file skipped" (", 1 not in SP3 file skipped" for an
// epoch without its line); with no epoch used but position lines met,
// "WARNING  --  PRN 5 does not have valid data in SP3 file...". Nothing
// when every epoch was used, and nothing for a satellite absent from the
// whole file (sp3_prn_absent_from_file).
void warn_skipped_sp3_epochs(int16_t prn, const Sp3EpochTally& tally, const NoteSink& notes);

// One satellite's forward read of an open sp3.txt, epoch by epoch, as key 9
// reads it: every epoch to the end of the file, whatever its position line.
struct Sp3Scan {
  TextFile* file = nullptr;
  std::string name = kSp3FileName;  // the file as its messages name it
  Sp3LineCount lines;
  Sp3EpochHistory history;
  // The epoch line that ended the last position search: read, and judged
  // by the next next_scan_epoch (the piece itself is gone by then).
  bool holds_star_line = false;
  std::string star_line;
  int64_t star_line_number = 0;
};
// Advances to the next epoch taken (read_sp3_epoch_line); an epoch line that
// is not a real date or repeats the epoch before it is passed over with its
// message on `notes` (note_sp3_epoch_line). False at end of file.
bool next_scan_epoch(Sp3Scan* scan, Sp3Epoch* epoch, const NoteSink& notes);
// Reads on within the current epoch to the position line of `prn`: found
// (valid), invalid_data (fields that do not parse, or X = Y = Z; nothing is
// said), epoch_ended (an epoch line came first: it is held for
// next_scan_epoch) or end_of_file. `position` is zeroed first.
Sp3PositionOutcome find_scan_position(Sp3Scan* scan, int16_t prn, Sp3Position* position);
