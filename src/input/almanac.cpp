// YUMA almanac reader: keywords searched case-insensitively, in a fixed order,
// through the text; the value is the number after the first ':' that follows.
#include "input/almanac.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "orbit/constants.h"
#include "platform/console.h"

namespace {

// White space as the number scans skip it (the C locale's).
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text after a ':' as a finding quotes it: to the line's end, white
// space trimmed.
std::string trimmed(const char* text) {
  const char* limit = text + std::strlen(text);
  while (text < limit && is_blank(*text)) ++text;
  while (limit > text && is_blank(limit[-1])) --limit;
  return std::string(text, limit);
}

// Folds ASCII letters only, so matching does not depend on the locale.
char fold_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

Failure fatal(const std::string& name, std::string message) {
  return make_failure(FailureKind::fatal_error, name.c_str(), std::move(message));
}

// A keyword found on a line without a ':' after it.
Failure corrupted_keyword_line(const std::string& name, const char* keyword) {
  char text[kLineBufferSize];
  std::snprintf(text, sizeof text, "Could not find <:> with <%s> in ALMANAC FILE", keyword);
  return make_failure(FailureKind::corrupted_almanac, name.c_str(),
                      std::string(text) + "\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
}

}  // namespace

void almanac_week_note(int16_t week, const NoteSink& notes) {
  note_console_printf(notes, " translates to week %d\n", week);
}

void almanac_end_of_file_note(int16_t records, const NoteSink& notes) {
  if (records == 0) {
    note_colour(notes, kColourRed);
    note_console(notes, "\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n");
    note_colour(notes, kColourWhite);
    return;
  }
  // The sentence is pieced together from console and standard output notes, so the order of these
  // calls is the order of its words.
  note_colour(notes, kColourGreen);
  note_console(notes, "\r\nEnd of ALMANAC file reached - Output file =");
  note_colour(notes, kColourWhite);
  note_console(notes, " GPS.TLE ");
  note_stdout(notes, "with ");
  note_console_printf(notes, "%d ", records);
  note_stdout(notes, "satellite(s).\n");
}

// The reader keeps pointers to the file, the notes and the reading, so all three must outlive it.
// keyword_value points into the reader's own line buffer; a copied reader would still point into
// the original.
void start_almanac_reader(YumaReader* reader, TextFile* file, int16_t year, const NoteSink& notes,
                          AlmanacReading* reading, const std::string& name) {
  *reading = AlmanacReading{};
  reader->file = file;
  reader->name = name;
  reader->year = year;
  reader->notes = &notes;
  reader->reading = reading;
  // An empty line matches no keyword, so the first search begins by reading the file's first line.
  reader->line[0] = '\0';
  reader->keyword_value = reader->line;
  reader->week_note_pending = true;
}

// Tries each start position in turn; the null test in the inner loop keeps a partial match at the
// text's end from running past it.
const char* find_nocase(const char* text, const char* pattern) {
  size_t n = std::strlen(pattern);
  for (const char* p = text; *p != '\0'; ++p) {
    size_t i = 0;
    while (i < n && p[i] != '\0' && fold_case(p[i]) == fold_case(pattern[i])) ++i;
    if (i == n) return p;
  }
  return nullptr;
}

// Searches the current line from its beginning before reading another, so several keywords may
// share a line. Lines passed over are not revisited, which is why the fields must be asked for in
// the file's order.
KeywordSearch find_keyword(YumaReader* reader, const char* keyword) {
  for (;;) {
    const char* found = find_nocase(reader->line, keyword);
    if (found != nullptr) {
      const char* colon = std::strchr(found, ':');
      if (colon == nullptr) return KeywordSearch::no_colon;
      // Points into reader->line, so the value must be used before the next read_line overwrites
      // it.
      reader->keyword_value = colon + 1;
      return KeywordSearch::found;
    }
    if (!read_line(reader->file, reader->line)) {
      almanac_end_of_file_note(reader->reading->records_started, *reader->notes);
      return KeywordSearch::end_of_file;
    }
  }
}

// Expects the reader to stand on the line where read_almanac found "ID:"; the first field's search
// starts on that same line.
Failure parse_almanac_record(YumaReader* reader) {
  AlmanacReading& reading = *reader->reading;
  // Counted before the limit test: a 33rd record leaves records_started at 33 and the table at 32.
  ++reading.records_started;
  if (reading.records_started > kMaxAlmanacRecords) {
    return fatal(reader->name, "More than 32 Satellites in Almanac - somethings wrong !");
  }
  const int slot = reading.table.count;
  AlmanacRecord& record = reading.table.records[slot];
  // The slot is taken before its fields are read, so a record that fails midway is still counted
  // in the table.
  ++reading.table.count;
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const AlmanacField& description = kAlmanacFields[field];
    switch (find_keyword(reader, description.keyword)) {
      case KeywordSearch::found: break;
      case KeywordSearch::no_colon:
        return corrupted_keyword_line(reader->name, description.keyword);
      case KeywordSearch::end_of_file: {
        // While the ID itself is being sought the record has no PRN to report, so the message gets
        // its running number instead.
        const int number = (field == kFieldId) ? reading.records_started : record.prn;
        char message[kLineBufferSize];
        std::snprintf(message, sizeof message, description.missing_message, number);
        return fatal(reader->name, message);
      }
    }
    if (!store_almanac_field(&record, field, reader->keyword_value)) {
      // Not a failure: the loop goes on to the next field. The text is copied here because the
      // line buffer is about to be reused.
      reading.findings.push_back(AlmanacFinding{slot, field, trimmed(reader->keyword_value)});
    }
    // One text per record, in step with the slots; usable_almanac relies on that to pair them.
    if (field == kFieldId) reading.id_texts.push_back(trimmed(reader->keyword_value));
  }
  // The remainder lets a full week pass as well as a shortened one: 2200 becomes 152, which
  // resolve_week turns back into 2200 for 2022.
  const int16_t resolved =
      resolve_week(static_cast<int16_t>(record.week % kWeeksPerRollover), reader->year);
  if (reader->week_note_pending) almanac_week_note(resolved, *reader->notes);
  record.week = resolved;
  reader->week_note_pending = false;
  return {};
}

AlmanacReading read_almanac(TextFile* file, int16_t year, const NoteSink& notes,
                            const std::string& name) {
  AlmanacReading reading;
  YumaReader reader;
  start_almanac_reader(&reader, file, year, notes, &reading, name);
  for (;;) {
    const KeywordSearch search = find_keyword(&reader, "ID:");
    // The normal way out: the file ended between records, and find_keyword has already written the
    // end-of-file note.
    if (search == KeywordSearch::end_of_file) break;
    reading.failure = (search == KeywordSearch::no_colon) ? corrupted_keyword_line(name, "ID:")
                                                          : parse_almanac_record(&reader);
    if (failed(reading.failure)) break;
  }
  // Without this test a file holding no "ID:" would come back as an empty table and no failure.
  if (!failed(reading.failure) && reading.records_started == 0) {
    reading.failure = fatal(name, "Suspect < " + shown_file_name(name) + " > not a YUMA file !");
  }
  return reading;
}

AlmanacTable almanac_table_of(const AlmanacRecord* records, int count) {
  // Zeroed first, so slots past the copied records hold zeros; a count of 0 or less gives an empty
  // table.
  AlmanacTable table{};
  for (int slot = 0; slot < count && slot < kMaxAlmanacRecords; ++slot) {
    table.records[slot] = records[slot];
    ++table.count;
  }
  return table;
}

int almanac_id_prn(const std::string& text) {
  // More digits than this (leading zeros aside) are beyond every PRN.
  constexpr size_t kMostPrnDigits = 3;
  size_t at = 0;
  while (at < text.size() && text[at] == '0') ++at;
  // Leading zeros are left out of the digit count, so "0017" has two digits and passes the length
  // test below.
  const size_t first_digit = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // at is 0 only when the text starts with no digit at all. "000" gets past this line and fails
  // the range tests as value 0.
  if (at == 0 || (at < text.size() && !is_blank(text[at]))) return 0;
  // Must precede the sum below: a long run of digits would overflow the int.
  if (at - first_digit > kMostPrnDigits) return 0;
  int value = 0;
  for (size_t k = first_digit; k < at; ++k) value = value * 10 + (text[k] - '0');
  const bool gps = value >= kFirstGpsPrn && value <= kLastGpsPrn;
  const bool qzss = value >= kFirstQzssPrn && value <= kLastQzssPrn;
  return (gps || qzss) ? value : 0;
}

// Slots in the findings refer to the table as read, while the usable table closes up. If slot 1
// has a bad ID, slot 2 moves to usable slot 1, yet a later repeat of its PRN reports first_slot 2.
UsableAlmanac usable_almanac(const AlmanacTable& read, const std::vector<std::string>& id_texts) {
  UsableAlmanac usable;
  // The slot of the first record of each PRN, -1 for none yet.
  int first_of[kLastQzssPrn + 1];
  std::fill(std::begin(first_of), std::end(first_of), -1);
  for (int slot = 0; slot < read.count && slot < kMaxAlmanacRecords; ++slot) {
    const AlmanacRecord& record = read.records[slot];
    const std::string text = (static_cast<size_t>(slot) < id_texts.size())
                                 ? id_texts[static_cast<size_t>(slot)]
                                 : std::to_string(record.prn);
    const int prn = almanac_id_prn(text);
    // Also guards the index below: past this point prn is at most 202, the last element of
    // first_of.
    if (prn == 0) {
      usable.findings.push_back(AlmanacIdFinding{slot, AlmanacIdFault::not_a_prn, text, -1});
      continue;
    }
    if (first_of[prn] >= 0) {
      usable.findings.push_back(
          AlmanacIdFinding{slot, AlmanacIdFault::repeated_prn, text, first_of[prn]});
      continue;
    }
    // Set only for a record that is kept, so a third record of the same PRN still points at the
    // first.
    first_of[prn] = slot;
    usable.table.records[usable.table.count++] = record;
  }
  return usable;
}

int16_t resolve_week(int16_t week_mod_1024, int16_t year_of_reading) {
  int w = week_mod_1024;
  int year = year_of_reading;
  int resolved;
  if (w < 500) {
    resolved = (year <= 2009) ? w + 1024 : w + 2048;
  } else {
    // 1999 and 2019 each contain a rollover, so both halves of the week range occur in them: in
    // 2019, week 1010 becomes 2034 and week 5 becomes 2053.
    if (year <= 1999) {
      resolved = w;
    } else if (year <= 2019) {
      resolved = w + 1024;
    } else {
      resolved = w + 2048;
    }
  }
  // The largest result, 1023 + 2048 = 3071, fits in 16 bits.
  return static_cast<int16_t>(resolved);
}

// Callers must test for -1 before using the result as an index.
int16_t find_almanac_index(const AlmanacTable& table, int16_t prn, const NoteSink& notes) {
  for (int16_t slot = 0; slot < table.count; ++slot) {
    if (table.records[slot].prn == prn) return slot;
  }
  note_stdout_printf(notes, "Satellite %d not found in Almanac!\n", prn);
  return -1;
}
