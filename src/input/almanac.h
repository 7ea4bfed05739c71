// ALMANAC.TXT: the almanac table, the YUMA almanac reader, and the reading of
// an almanac file of either layout (YUMA or SEM, told apart by content).
//
// The YUMA reader does not parse by position: it searches the text for fixed
// keywords, case-insensitively and in a fixed order, and takes the number
// after the first ':' that follows each keyword. No reader ends the program:
// each gives back the table it read, what it noticed and, when it could not
// go on, a Failure; its notes go to the sink the caller passes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/notes.h"
#include "input/almanac_fields.h"
#include "input/input_files.h"
#include "orbit/types.h"
#include "platform/text_file.h"

inline constexpr int kMaxAlmanacRecords = 32;

struct AlmanacTable {
  AlmanacRecord records[kMaxAlmanacRecords];
  int16_t count;
};

// A field whose text after the ':' holds no number. It is read as 0, as
// every such field always was; the shell warns about it.
struct AlmanacFinding {
  int slot;          // the record's slot in the table
  int field;         // which of the 13 (kFieldId ... kFieldWeek)
  std::string text;  // the file's text after the ':' to the line's end, white space trimmed
};

// What a SEM almanac's reader noticed about the file as a whole.
enum class SemFindingKind {
  count_differs,     // line 1's number of records is not the number in the file
  record_cut_short,  // the file ends inside a record; it is not among the records
};

struct SemFinding {
  SemFindingKind kind;
  int declared;          // count_differs: line 1's number of records
  int present;           // count_differs: records in the file, one cut short included
  int prn;               // record_cut_short: its PRN as read (0 when the token holds no number)
  std::string prn_text;  // record_cut_short: its PRN token
};

// What the reader gives back.
struct AlmanacReading {
  AlmanacTable table{};
  // Per record, in the order of the fields; empty when every field read held a number.
  std::vector<AlmanacFinding> findings;
  // Per slot, the ID's text as written: after its ':' to the line's end, white space trimmed.
  std::vector<std::string> id_texts;
  int16_t records_started = 0;  // the record parses begun, as the end-of-file note counts them
  // A SEM file's findings on the file as a whole (its record count, a
  // record cut short), in the order found; always empty for YUMA.
  std::vector<SemFinding> file_findings;
  Failure failure;  // none when the table was read to the end of the file
  // A compressed file whose data ended at damage (input_damage): the
  // records before it stand. Said in the failure too when there is one.
  Failure damage;
};

// Reads every record of the YUMA almanac `file` into a table, from slot 0,
// resolving each file week with `year` (the year the caller goes by, 1999 to
// 2036): the week note for the first record and the end-of-file note go to
// `notes`. Fails when the file holds no "ID:" at all, when it ends inside a
// record, on a 33rd record, and on a keyword without its ':'
// (corrupted_almanac); the failures name the file `name`. The caller keeps
// the file and closes it.
AlmanacReading read_almanac(TextFile* file, int16_t year, const NoteSink& notes,
                            const std::string& name = kAlmanacFileName);

// Reads the almanac `file` (named `name` in messages) of either layout, told
// apart by its content: SEM when its first two line pieces are a SEM header
// (is_sem_almanac), YUMA (read_almanac) otherwise. A SEM file gives the same
// reading as a YUMA file of its records: the same table (each record the
// header's toa and week, resolved with `year`), the same notes (the week
// note after the first record, the end-of-file note counting the records
// read), the same 33rd-record failure, a finding for each token without a
// number (by the YUMA field names), and its file findings: a record count
// in line 1 that differs, a record cut short at the end (not used). A SEM
// file without one whole record fails. Sets `damage` when the file's
// compressed data ended early. The caller keeps the file and closes it.
AlmanacReading read_almanac_stream(TextFile* file, int16_t year, const NoteSink& notes,
                                   const std::string& name = kAlmanacFileName);
// Opens the almanac `name` (ALMANAC.TXT unless given) in the current
// directory, reads it with read_almanac_stream and closes it; a file that
// cannot be opened fails with the not-found message naming it.
AlmanacReading read_almanac_file(int16_t year, const NoteSink& notes,
                                 const std::string& name = kAlmanacFileName);

// The loading notes every almanac reading writes: " translates to week W"
// after its first record (console), and the end-of-file note once the file
// is read, counting `records` ("End of ALMANAC file reached - Output file =
// GPS.TLE with 31 satellite(s)."; for none, the red "No < ID: > found" note).
void almanac_week_note(int16_t week, const NoteSink& notes);
void almanac_end_of_file_note(int16_t records, const NoteSink& notes);

// The PRNs an almanac record may stand for: GPS 1 to 32, QZSS 193 to 202
// (IS-QZSS-PNT: the QZSS PRNs of the L1 C/A signal).
inline constexpr int kFirstGpsPrn = 1;
inline constexpr int kLastGpsPrn = 32;
inline constexpr int kFirstQzssPrn = 193;
inline constexpr int kLastQzssPrn = 202;

// The PRN an ID's text (as written, white space trimmed) stands for: digits
// alone (leading zeros allowed), or digits followed by white space and other
// text (a second keyword on the ID's line), of a value from 1 to 32 or 193 to
// 202. 0 for any other text: a sign, a decimal point ("17.9"), no digits, a
// value outside those ranges (0, 99999, 4294967297).
int almanac_id_prn(const std::string& text);

// Why a record of the table as read is used nowhere but in the listing.
enum class AlmanacIdFault {
  not_a_prn,     // its ID's text is no PRN (almanac_id_prn gives 0)
  repeated_prn,  // an earlier record, one with a good ID, has its PRN
};

struct AlmanacIdFinding {
  int slot;  // the record's slot in the table as read (its place in the file, from 0)
  AlmanacIdFault fault;
  std::string text;  // the ID's text as written
  int first_slot;    // repeated_prn: the slot of the earlier record of that PRN; else -1
};

// The records every computation uses: those of the table as read whose ID
// is a PRN and whose PRN no earlier such record has (the first record of a
// PRN is the one used), in the order read; and a finding for each other one.
struct UsableAlmanac {
  AlmanacTable table{};
  std::vector<AlmanacIdFinding> findings;  // in slot order
};

// The usable records of `read`, each ID judged by its text in `id_texts`
// (AlmanacReading::id_texts); a slot without a text there (a table made
// from records, as the tests make them) is judged by its value. Pure.
UsableAlmanac usable_almanac(const AlmanacTable& read, const std::vector<std::string>& id_texts);

// A table of the first `count` records (at most 32), for callers that have
// their records already, such as the tests.
AlmanacTable almanac_table_of(const AlmanacRecord* records, int count);

// The reader's state while it loads, for the steps below one by one.
struct YumaReader {
  TextFile* file = nullptr;
  std::string name = kAlmanacFileName;  // the file as messages name it
  int16_t year = 0;
  const NoteSink* notes = nullptr;
  AlmanacReading* reading = nullptr;  // where the records and findings go
  char line[kLineBufferSize] = {};    // the line being searched
  const char* keyword_value = line;   // just past the ':' after the keyword found last
  bool week_note_pending = true;
};

// A reader of `file` into `reading` (emptied), its weeks resolved with `year`.
void start_almanac_reader(YumaReader* reader, TextFile* file, int16_t year, const NoteSink& notes,
                          AlmanacReading* reading, const std::string& name = kAlmanacFileName);

// First case-insensitive occurrence of pattern in text, or nullptr.
const char* find_nocase(const char* text, const char* pattern);

enum class KeywordSearch {
  found,        // keyword_value points past its ':'
  end_of_file,  // after the end-of-file note
  no_colon,     // the keyword's line holds no ':' after it: the file is corrupted
};
KeywordSearch find_keyword(YumaReader* reader, const char* keyword);
// Fills the next table slot, noting each field without a number in the
// reading's findings; a failure when there is no slot left or the file ends
// before one of the record's keywords.
Failure parse_almanac_record(YumaReader* reader);

// Full GPS week of an almanac week modulo 1024, by the year: below 500 it is
// w + 1024 up to 2009 and w + 2048 from 2010 (no almanac of 1980-1989 is
// meant on a clock of 1999-2036); from 500 it is w in 1999, w + 1024 up to
// 2019 and w + 2048 from 2020.
int16_t resolve_week(int16_t week_mod_1024, int16_t year);

// Slot of the first record of `table` with that PRN, or -1 after a note on
// the sink's standard output.
int16_t find_almanac_index(const AlmanacTable& table, int16_t prn, const NoteSink& notes);
