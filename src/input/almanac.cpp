// YUMA almanac reader: keywords searched case-insensitively, in a fixed order,
// through the text; the value is the number after the first ':' that follows.
#include "input/almanac.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/line_buffer.h"
#include "input/notes.h"
#include "input/numbers.h"
#include "orbit/constants.h"
#include "platform/console.h"

// Loads satellite records from almanac text into almanac_table and answers lookups and usability
// checks on them. read_almanac looks for an "ID:", then parse_almanac_record claims a slot and
// runs the keyword table through find_keyword, storing each value before the next search. The
// steps share line_buffer, keyword_value and the counters, so start_almanac_reader has to run
// before a new file is read. The lookups and checks further down need only the table or a single
// record.
AlmanacTable almanac_table;
TextFile* almanac_file = nullptr;
// Points into line_buffer, so the text it marks lasts only until the next line is read; a value
// must be taken before the next search.
const char* keyword_value = line_buffer;
int16_t records_started = 0;
bool week_note_pending = true;
std::vector<AlmanacFinding> almanac_findings;

namespace {

constexpr const char* kAlmanacFileName = "ALMANAC.TXT";

// The year read_almanac resolves weeks with, for the reading under way.
int16_t reader_year = 0;

enum class ValueKind { whole, decimal };

// The keywords of one record in the order they are searched for, with the
// field's name in the warnings and the message shown when the file ends
// before one of them.
struct KeywordField {
  const char* keyword;
  const char* name;
  ValueKind kind;
  // A printf format with exactly one %d, filled by parse_almanac_record with the record's ordinal
  // or its PRN.
  const char* missing_message;
};

// The position in this table is the field number that store_field switches on and that findings
// carry, so reordering rows means changing both. "week" is searched last, after the record's
// heading, which in a YUMA file also contains that word, has been passed.
const KeywordField kRecordFields[kAlmanacFieldCount] = {
    {"ID:", "ID", ValueKind::whole, "\r\nNO < ID: > keyword found in YUMA file for # %d sat..."},
    {"Health:", "Health", ValueKind::whole, "\r\nNO < Health: > keyword found for PRN %d ..."},
    {"Eccentricity:", "Eccentricity", ValueKind::decimal,
     "\r\nNO < Eccentricity: > keyword found for PRN %d ..."},
    {"Time of App", "Time of App", ValueKind::decimal,
     "\r\nNO < Time of App > keyword found for PRN %d ..."},
    {"Orbital Incl", "Orbital Incl", ValueKind::decimal,
     "\r\nNO < Orbital Incl > keyword found for PRN %d ..."},
    {"Rate of Right", "Rate of Right", ValueKind::decimal,
     "\r\nNO < Rate of RAAN > keyword found for PRN %d ..."},
    {"SQRT(A)", "SQRT(A)", ValueKind::decimal, "\r\nNO < SQRT(A) > keyword found for PRN %d ..."},
    {"Right Ascen at", "Right Ascen at", ValueKind::decimal,
     "\r\nNO < Right Ascen at > keyword found for PRN %d ..."},
    {"Argument of Perig", "Argument of Perig", ValueKind::decimal,
     "\r\nNO < Argument of Perig > keyword found for PRN %d ..."},
    {"Mean Anom", "Mean Anom", ValueKind::decimal,
     "\r\nNO < Mean Anom > keyword found for PRN %d ..."},
    {"Af0(s)", "Af0(s)", ValueKind::decimal, "\r\nNO < Af0(s): > keyword found for PRN %d ..."},
    {"Af1(s/s)", "Af1(s/s)", ValueKind::decimal,
     "\r\nNO < Af1(s/s) > keyword found for PRN %d ..."},
    {"week", "week", ValueKind::whole, "\r\nNO < week > keyword found for PRN %d ..."},
};

// White space as the number scans skip it (the C locale's).
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Notes field `index` of the record in `slot` when `text`, the text after
// its ':', holds no number of the field's kind (the value read is then 0).
void note_field_without_number(int slot, int index, const char* text) {
  // The scans used here are the ones beneath leading_int32 and leading_double, so a field is noted
  // exactly when store_field got its 0 from missing digits; a written "0" is not noted.
  const char* limit = text + std::strlen(text);
  const char* end = nullptr;
  bool found = false;
  if (kRecordFields[index].kind == ValueKind::whole) {
    long ignored = 0;
    found = scan_leading_long(text, limit, &ignored, &end);
  } else {
    double ignored = 0.0;
    found = scan_leading_double(text, limit, &ignored, &end);
  }
  if (found) return;
  while (text < limit && is_blank(*text)) ++text;
  while (limit > text && is_blank(limit[-1])) --limit;
  // Both ends are trimmed by now: " n/a \r\n" is kept as "n/a", and a value of blanks alone as an
  // empty string.
  almanac_findings.push_back(AlmanacFinding{slot, index, std::string(text, limit)});
}

// Folds ASCII letters only, whatever the locale; other bytes compare as they are.
char fold_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The low 16 bits of a 32-bit whole number, as a signed 16-bit value.
int16_t low_16_bits(int32_t value) {
  // Larger values wrap: 65537 gives 1 and 40000 gives -25536. Text beyond 32 bits is first clamped
  // to 2147483647 by leading_int32 and so ends up as -1.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

Failure fatal(std::string message) {
  return make_failure(FailureKind::fatal_error, kAlmanacFileName, std::move(message));
}

// A keyword found on a line without a ':' after it.
Failure corrupted_keyword_line(const char* keyword) {
  char text[kLineBufferSize];
  std::snprintf(text, sizeof text, "Could not find <:> with <%s> in ALMANAC FILE", keyword);
  return make_failure(FailureKind::corrupted_almanac, kAlmanacFileName,
                      std::string(text) + "\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
}

// find_keyword calls this at each end of file, so a file that ends inside a record gets the
// closing note as well as the failure. Zero started records means that no "ID:" was found, since
// parse_almanac_record counts a record before it searches for its fields.
void end_of_file_note() {
  if (records_started == 0) {
    note_colour(kColourRed);
    note_console("\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n");
    note_colour(kColourWhite);
    return;
  }
  note_colour(kColourGreen);
  note_console("\r\nEnd of ALMANAC file reached - Output file =");
  note_colour(kColourWhite);
  note_console(" GPS.TLE ");
  note_stdout("with ");
  note_console_printf("%d ", records_started);
  note_stdout("satellite(s).\n");
}

// `index` is the row in kRecordFields, and the default case takes row 12, the week. The week is
// stored here as the file gives it; parse_almanac_record resolves it once all the fields are in.
void store_field(AlmanacRecord& record, int index, const char* text) {
  switch (index) {
    case 0: record.prn = low_16_bits(leading_int32(text)); break;
    case 1: record.health = low_16_bits(leading_int32(text)); break;
    case 2: record.eccentricity = leading_double(text); break;
    case 3: record.toa = leading_double(text); break;
    case 4: record.inclination = leading_double(text); break;
    case 5: record.right_ascension_rate = leading_double(text); break;
    case 6: record.sqrt_a = leading_double(text); break;
    case 7: record.right_ascension = leading_double(text); break;
    case 8: record.arg_of_perigee = leading_double(text); break;
    case 9: record.mean_anomaly = leading_double(text); break;
    case 10: record.af0 = leading_double(text); break;
    case 11: record.af1 = leading_double(text); break;
    default: record.week = low_16_bits(leading_int32(text)); break;
  }
}

}  // namespace

const char* almanac_field_name(int field) {
  return (field >= 0 && field < kAlmanacFieldCount) ? kRecordFields[field].name : "";
}

void start_almanac_reader(TextFile* file, int16_t year) {
  almanac_table = AlmanacTable{};
  almanac_findings.clear();
  almanac_file = file;
  reader_year = year;
  // find_keyword looks at the buffer before it reads, so a line left from an earlier file would
  // otherwise be taken as the start of this one.
  line_buffer[0] = '\0';
  keyword_value = line_buffer;
  records_started = 0;
  week_note_pending = true;
}

// The inner loop stops at the end of `text`, so a pattern longer than what remains fails to match
// without reading past the terminator.
const char* find_nocase(const char* text, const char* pattern) {
  size_t n = std::strlen(pattern);
  for (const char* p = text; *p != '\0'; ++p) {
    size_t i = 0;
    while (i < n && p[i] != '\0' && fold_case(p[i]) == fold_case(pattern[i])) ++i;
    if (i == n) return p;
  }
  return nullptr;
}

// The current line is searched before a new one is read, and it stays in the buffer after a match.
// This lets parse_almanac_record find again the "ID:" that read_almanac has just found, and lets
// several keywords share a line. Lines passed over are gone, so a keyword that comes earlier than
// its turn is not found in its own record.
KeywordSearch find_keyword(const char* keyword) {
  for (;;) {
    const char* found = find_nocase(line_buffer, keyword);
    if (found != nullptr) {
      // The search starts at the keyword, so a ':' before it is ignored and any unit text between
      // is skipped: in "SQRT(A) (m 1/2): 5153.6" the value begins after the last ':'.
      const char* colon = std::strchr(found, ':');
      if (colon == nullptr) return KeywordSearch::no_colon;
      keyword_value = colon + 1;
      return KeywordSearch::found;
    }
    if (!read_text_line(almanac_file, line_buffer, kLineReadLimit)) {
      end_of_file_note();
      return KeywordSearch::end_of_file;
    }
  }
}

Failure parse_almanac_record() {
  ++records_started;
  // The count was raised first, so the 33rd record gives 33 > 32 and fails before any slot past
  // the end of the table is touched.
  if (records_started > kMaxAlmanacRecords) {
    return fatal("More than 32 Satellites in Almanac - somethings wrong !");
  }
  const int slot = almanac_table.count;
  AlmanacRecord& record = almanac_table.records[slot];
  // The slot counts as used before its fields are read, so a failure further on leaves a partly
  // filled record in the table. Callers have to check the Failure before they use the table.
  ++almanac_table.count;
  for (int i = 0; i < kAlmanacFieldCount; ++i) {
    const KeywordField& field = kRecordFields[i];
    switch (find_keyword(field.keyword)) {
      case KeywordSearch::found:
        break;
      case KeywordSearch::no_colon:
        return corrupted_keyword_line(field.keyword);
      case KeywordSearch::end_of_file: {
        // Until the ID has been stored there is no PRN to show, so the first field's message gives
        // the record's ordinal instead.
        const int number = (i == 0) ? records_started : record.prn;
        char message[kLineBufferSize];
        std::snprintf(message, sizeof message, field.missing_message, number);
        return fatal(message);
      }
    }
    store_field(record, i, keyword_value);
    note_field_without_number(slot, i, keyword_value);
  }
  // The remainder makes a full week number work like a shortened one: 2200 % 1024 is 152, which in
  // 2024 resolves to 152 + 2048 = 2200 again.
  int16_t resolved = resolve_week(static_cast<int16_t>(record.week % 1024), reader_year);
  if (week_note_pending) note_console_printf(" translates to week %d\n", resolved);
  record.week = resolved;
  // Later records stay silent until start_almanac_reader sets the flag again.
  week_note_pending = false;
  return {};
}

Failure read_almanac(TextFile* file, int16_t year) {
  start_almanac_reader(file, year);
  Failure failure;
  for (;;) {
    // Reaching the end of the file here, between records, is the normal way out of the loop;
    // inside parse_almanac_record the same result is a failure.
    const KeywordSearch search = find_keyword("ID:");
    if (search == KeywordSearch::end_of_file) break;
    failure = (search == KeywordSearch::no_colon) ? corrupted_keyword_line("ID:")
                                                  : parse_almanac_record();
    if (failed(failure)) break;
  }
  almanac_file = nullptr;
  // An earlier failure is kept; this one covers a file that was read to its end without starting a
  // record.
  if (!failed(failure) && records_started == 0) {
    failure = fatal("Suspect < ALMANAC.TXT > not a YUMA file !");
  }
  return failure;
}

Failure read_almanac_file(int16_t year) {
  TextFile* file = open_text_file(kAlmanacFileName, "r");
  if (file == nullptr) {
    return fatal("\r\n< ALMANAC.TXT > File Not Found, Please see < _README_.TXT >\r\n");
  }
  // The result is held until the file is closed, so the file is closed after a failed reading too.
  Failure failure = read_almanac(file, year);
  close_text_file(file);
  return failure;
}

void set_almanac_table(const AlmanacRecord* records, int count) {
  // The table is cleared before the copy, so `records` must not point into almanac_table itself. A
  // count of zero or less leaves it empty, and records past the 32nd are dropped.
  almanac_table = AlmanacTable{};
  almanac_findings.clear();
  for (int slot = 0; slot < count && slot < kMaxAlmanacRecords; ++slot) {
    almanac_table.records[slot] = records[slot];
    ++almanac_table.count;
  }
}

// A week modulo 1024 repeats about every 19.6 years, so the year picks the cycle and the split at
// 500 separates weeks just after a rollover from those before it. In 1999, the year of the first
// rollover, week 10 becomes 1034 while week 1000 stays 1000. For inputs below 1024 the largest
// result is 1023 + 2048 = 3071, which fits 16 bits.
int16_t resolve_week(int16_t week_mod_1024, int16_t year_of_reading) {
  int w = week_mod_1024;
  int year = year_of_reading;
  int resolved;
  if (w < 500) {
    resolved = (year <= 2009) ? w + 1024 : w + 2048;
  } else {
    if (year <= 1999) {
      resolved = w;
    } else if (year <= 2019) {
      resolved = w + 1024;
    } else {
      resolved = w + 2048;
    }
  }
  return static_cast<int16_t>(resolved);
}

// With duplicate PRNs the lowest slot wins. Check for -1 before using the result as an index.
int16_t find_almanac_index(int16_t prn) {
  for (int16_t slot = 0; slot < almanac_table.count; ++slot) {
    if (almanac_table.records[slot].prn == prn) return slot;
  }
  note_stdout_printf("Satellite %d not found in Almanac!\n", prn);
  return -1;
}

namespace {

// No almanac field comes near this size (the largest, the time of
// applicability, stays below 604800 s); a value this large is no orbit.
constexpr double kLargestAlmanacValue = 1e100;

struct DecimalField {
  const char* keyword;
  // Serves both to read the value from a record and to tell field_problem which field's own limits
  // apply.
  double AlmanacRecord::*member;
  bool used_by_orbit;
};

// The decimal fields in the order the reader takes them.
const DecimalField kDecimalFields[] = {
    {"Eccentricity", &AlmanacRecord::eccentricity, true},
    {"Time of App", &AlmanacRecord::toa, true},
    {"Orbital Incl", &AlmanacRecord::inclination, true},
    {"Rate of Right", &AlmanacRecord::right_ascension_rate, true},
    {"SQRT(A)", &AlmanacRecord::sqrt_a, true},
    {"Right Ascen at", &AlmanacRecord::right_ascension, true},
    {"Argument of Perig", &AlmanacRecord::arg_of_perigee, true},
    {"Mean Anom", &AlmanacRecord::mean_anomaly, true},
    {"Af0(s)", &AlmanacRecord::af0, false},
    {"Af1(s/s)", &AlmanacRecord::af1, false},
};

// What is wrong with `value` in field `member`; false when nothing is.
bool field_problem(double AlmanacRecord::*member, double value, AlmanacProblem* problem) {
  // The order decides which problem is reported, and each value gets at most one. NaN goes first
  // because it fails every ordered comparison; an eccentricity of 1e200 is reported as
  // not_in_0_to_1, not too_large. The last test repeats the mean motion formula: a SQRT(A) of
  // 1e-60 has a sixth power that underflows to 0, and the division gives infinity.
  if (std::isnan(value)) {
    *problem = AlmanacProblem::not_a_number;
  } else if (std::isinf(value)) {
    *problem = AlmanacProblem::infinite;
  } else if (member == &AlmanacRecord::eccentricity && !(value >= 0.0 && value < 1.0)) {
    *problem = AlmanacProblem::not_in_0_to_1;
  } else if (member == &AlmanacRecord::sqrt_a && value <= 0.0) {
    *problem = AlmanacProblem::not_positive;
  } else if (std::fabs(value) >= kLargestAlmanacValue) {
    *problem = AlmanacProblem::too_large;
  } else if (member == &AlmanacRecord::sqrt_a &&
             !std::isfinite(std::sqrt(kEarthGravitationalConstant /
                                      (value * value * value * value * value * value)))) {
    *problem = AlmanacProblem::too_small;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::vector<AlmanacFieldProblem> almanac_record_problems(const AlmanacRecord& record) {
  std::vector<AlmanacFieldProblem> problems;
  for (const DecimalField& field : kDecimalFields) {
    const double value = record.*field.member;
    AlmanacProblem problem{};
    // Fields the orbit does not use are checked here too, so a record with an infinite Af0 is
    // listed although unusable_almanac_field returns nullptr for it.
    if (field_problem(field.member, value, &problem)) {
      problems.push_back(AlmanacFieldProblem{field.keyword, problem, value});
    }
  }
  return problems;
}

const char* unusable_almanac_field(const AlmanacRecord& record) {
  for (const DecimalField& field : kDecimalFields) {
    AlmanacProblem problem{};
    // used_by_orbit is tested first, so clock terms never disqualify a record. The keyword
    // returned is a string literal and stays valid after the record is gone.
    if (field.used_by_orbit && field_problem(field.member, record.*field.member, &problem)) {
      return field.keyword;
    }
  }
  return nullptr;
}
