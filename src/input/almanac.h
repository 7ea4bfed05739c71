// ALMANAC.TXT: the YUMA almanac reader and the almanac table.
//
// The reader does not parse by position: it searches the text for fixed
// keywords, case-insensitively and in a fixed order, and takes the number after
// the first ':' that follows each keyword.
#pragma once
#include <cstdint>

#include "orbit/types.h"
#include "platform/text_file.h"

inline constexpr int kMaxAlmanacRecords = 32;

struct AlmanacTable {
  AlmanacRecord records[kMaxAlmanacRecords];
  int16_t count;
};

extern AlmanacTable almanac_table;

// Year of the PC clock, read once by start-up; resolves almanac weeks.
extern int16_t pc_year;

// Reader state, used only while loading.
extern TextFile* almanac_file;
extern const char* keyword_value;  // just past the ':' after the keyword found last
extern int16_t records_started;
extern bool week_note_pending;

// Empties the table and resets the reader state, reading from `file` next.
void start_almanac_reader(TextFile* file);

// First case-insensitive occurrence of pattern in text, or nullptr.
const char* find_nocase(const char* text, const char* pattern);
// 0 when the keyword was found (keyword_value points past its ':'), 1 when the
// file ended first, after the end-of-file note.
int find_keyword(const char* keyword);
// Fills the next table slot, or ends the program.
void parse_almanac_record();
// Full GPS week of an almanac week modulo 1024, by the PC year.
int16_t resolve_week(int16_t week_mod_1024);
// Slot of the first record with that PRN, or -1 after a message on standard output.
int16_t find_almanac_index(int16_t prn);
