// sp3.txt reading: epoch lines ("*") and position lines ("P"), classified by
// their first character, read forward only in 189-character pieces.
//
// Format: SP3 precise-orbit files, versions a to d (NGS/IGS). Only the
// marker, the epoch's six date fields and a position line's satellite
// identifier and X, Y, Z (km) are read; the fixed columns are not used.
#include "sp3/sp3_reader.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/notes.h"
#include "input/numbers.h"

TextFile* sp3_file = nullptr;
char sp3_line[kSp3LineSize];

namespace {

// The system letter of GPS satellites in SP3-c/d identifiers ("PG05").
constexpr char kGpsSystemLetter = 'G';

// The next line piece into sp3_line; false at end of file or on a read error.
bool read_sp3_line() { return read_text_line(sp3_file, sp3_line, kSp3ReadLimit); }

// Leading decimal integer of `text` (white space skipped, optional sign) into
// *value; *end just past it. False when there are no digits.
bool parse_long(const char* text, long* value, const char** end) {
  char* stop = nullptr;
  long parsed = std::strtol(text, &stop, 10);
  if (stop == text) return false;
  *value = parsed;
  *end = stop;
  return true;
}

int16_t to_int16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// The GPS satellite number of a position line and where its text ends; false
// for another system's line or a line without a number.
bool parse_line_prn(const char* line, long* prn, const char** end) {
  if (line[0] != 'P') return false;
  const char* text = line + 1;
  if (std::isalpha(static_cast<unsigned char>(*text))) {
    if (*text != kGpsSystemLetter) return false;
    ++text;
  }
  return parse_long(text, prn, end) && *prn >= 0;
}

// Fields of an epoch line "* yyyy mm dd hh mm ss.ssss": all six or none.
bool parse_epoch_line(const char* line, Sp3Epoch* epoch) {
  long fields[5];
  const char* text = line + 1;
  for (long& field : fields) {
    if (!parse_long(text, &field, &text)) return false;
  }
  double seconds = 0.0;
  if (!scan_leading_double(text, &seconds, &text)) return false;
  *epoch = Sp3Epoch{to_int16(fields[0]), to_int16(fields[1]), to_int16(fields[2]),
                    to_int16(fields[3]), to_int16(fields[4]), seconds};
  return true;
}

// Satellite number and X, Y, Z of a position line: all four or none.
bool parse_position_line(const char* line, Sp3Position* position) {
  long prn = 0;
  const char* text = nullptr;
  if (!parse_line_prn(line, &prn, &text)) return false;
  double xyz[3];
  for (double& value : xyz) {
    if (!scan_leading_double(text, &value, &text)) return false;
  }
  *position = Sp3Position{to_int16(prn), xyz[0], xyz[1], xyz[2]};
  return true;
}

}  // namespace

Failure open_sp3_file() {
  sp3_file = open_text_file("sp3.txt", "r");
  if (sp3_file == nullptr) {
    return make_failure(FailureKind::fatal_error, "sp3.txt",
                        "\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  }
  return {};
}

void close_sp3_file() {
  if (sp3_file == nullptr) return;
  close_text_file(sp3_file);
  sp3_file = nullptr;
}

int sp3_line_prn(const char* line) {
  long prn = 0;
  const char* end = nullptr;
  if (!parse_line_prn(line, &prn, &end)) return -1;
  return prn > INT_MAX ? INT_MAX : static_cast<int>(prn);
}

bool next_sp3_epoch(Sp3Epoch* epoch) {
  *epoch = Sp3Epoch{};
  while (read_sp3_line()) {
    if (sp3_line[0] == '*' && parse_epoch_line(sp3_line, epoch)) return true;
  }
  return false;
}

Sp3PositionOutcome find_sp3_position(int16_t prn, Sp3Position* position) {
  *position = Sp3Position{};
  while (read_sp3_line()) {
    // The position test comes first: only a star line that is not the wanted
    // position line ends the epoch.
    if (sp3_line[0] == 'P' && prn >= 0 && sp3_line_prn(sp3_line) == prn) {
      bool parsed = parse_position_line(sp3_line, position);
      if (!parsed || (position->x == position->y && position->y == position->z)) {
        note_bell();
        note_stdout("\nWARNING  --  PRN does not have valid data in SP3 file...\n");
        return Sp3PositionOutcome::invalid_data;
      }
      return Sp3PositionOutcome::found;
    }
    if (sp3_line[0] == '*') return Sp3PositionOutcome::epoch_ended;
  }
  return Sp3PositionOutcome::end_of_file;
}
