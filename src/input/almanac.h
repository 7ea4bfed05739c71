// ALMANAC.TXT: the YUMA almanac reader and the almanac table.
//
// The reader does not parse by position: it searches the text for fixed
// keywords, case-insensitively and in a fixed order, and takes the number after
// the first ':' that follows each keyword. It never ends the program: every
// way it can fail comes back as a Failure, and its notes go to the note sink.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "input/failure.h"
#include "orbit/types.h"
#include "platform/text_file.h"

inline constexpr int kMaxAlmanacRecords = 32;

struct AlmanacTable {
  AlmanacRecord records[kMaxAlmanacRecords];
  int16_t count;
};

// Filled by the reader (or set_almanac_table), read by everything else.
extern AlmanacTable almanac_table;

// Reader state, used only while loading.
extern TextFile* almanac_file;     // the file being read; null when no reading is under way
extern const char* keyword_value;  // just past the ':' after the keyword found last
extern int16_t records_started;
extern bool week_note_pending;

// The fields of a record, in the order the reader takes them.
inline constexpr int kAlmanacFieldCount = 13;
// Field `field` (0 ID ... 12 week) by the name the warnings give it: its
// keyword as the reader searches for it, without a ':' ("ID", "SQRT(A)",
// "Mean Anom"); "" for a number outside 0 to 12.
const char* almanac_field_name(int field);

// A field whose text after the ':' holds no number. It is read as 0, as
// every such field always was; the shell warns about it.
struct AlmanacFinding {
  int slot;          // the record's slot in the table
  int field;         // which of the 13 (0 ID ... 12 week)
  std::string text;  // the file's text after the ':' to the line's end, white space trimmed
};

// Filled by the reader with the table: per record, in the order of the
// fields; empty when every field read held a number. Emptied by
// start_almanac_reader and set_almanac_table.
extern std::vector<AlmanacFinding> almanac_findings;

// Reads every record of `file` into the table, from slot 0, resolving each
// file week with `year` (the year the caller goes by, 1999 to 2036): the week
// note for the first record and the end-of-file note go to the note sink.
// Fails when the file holds no "ID:" at all, when it ends inside a record, on
// a 33rd record, and on a keyword without its ':' (corrupted_almanac). The
// caller keeps the file and closes it.
Failure read_almanac(TextFile* file, int16_t year);
// Opens ALMANAC.TXT in the current directory, reads it and closes it; a file
// that cannot be opened fails with the not-found message.
Failure read_almanac_file(int16_t year);

// Replaces the table with `count` records (at most 32), for callers that have
// their records already, such as the tests. No findings come with them.
void set_almanac_table(const AlmanacRecord* records, int count);

// The steps read_almanac takes, one by one.
// Empties the table and its findings and resets the reader state, reading
// from `file` next.
void start_almanac_reader(TextFile* file, int16_t year);
// First case-insensitive occurrence of pattern in text, or nullptr.
const char* find_nocase(const char* text, const char* pattern);

enum class KeywordSearch {
  found,        // keyword_value points past its ':'
  end_of_file,  // after the end-of-file note
  no_colon,     // the keyword's line holds no ':' after it: the file is corrupted
};
KeywordSearch find_keyword(const char* keyword);
// Fills the next table slot, noting each field without a number in
// almanac_findings; a failure when there is no slot left or the file ends
// before one of the record's keywords.
Failure parse_almanac_record();

// Full GPS week of an almanac week modulo 1024, by the year: below 500 it is
// w + 1024 up to 2009 and w + 2048 from 2010 (no almanac of 1980-1989 is
// meant on a clock of 1999-2036); from 500 it is w in 1999, w + 1024 up to
// 2019 and w + 2048 from 2020.
int16_t resolve_week(int16_t week_mod_1024, int16_t year);

// What keeps a field of a record from serving the orbit model.
enum class AlmanacProblem {
  not_a_number,
  infinite,
  too_large,      // finite, but no almanac value comes near (|value| >= 1e100)
  not_in_0_to_1,  // an eccentricity outside [0, 1): no ellipse
  not_positive,   // SQRT(A) <= 0
  too_small,      // SQRT(A) so small that the mean motion is infinite
};

struct AlmanacFieldProblem {
  const char* field;  // the field's keyword as the reader searches for it ("SQRT(A)")
  AlmanacProblem problem;
  double value;  // the value as loaded
};

// Every unusable field of `record`, in the order the reader takes them: any
// decimal field not a number, infinite or of 1e100 or more, an eccentricity
// outside [0, 1), SQRT(A) <= 0 or too small. Empty when all are usable. A
// pure function of the record.
std::vector<AlmanacFieldProblem> almanac_record_problems(const AlmanacRecord& record);

// The keyword of the first field, among those satellite_position uses (all
// but Af0 and Af1), that almanac_record_problems finds unusable; nullptr when
// there is none, and then the record gives a finite position at any time.
const char* unusable_almanac_field(const AlmanacRecord& record);
// Slot of the first record with that PRN, or -1 after a note on the note
// sink's standard output.
int16_t find_almanac_index(int16_t prn);
