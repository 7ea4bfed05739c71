// sp3.txt reading: epoch lines ("*") and position lines ("P"), classified by
// their first character, read forward only in 189-character pieces.
//
// Format: SP3 precise-orbit files, versions a to d (NGS/IGS). Only the
// marker, the epoch's six date fields and a position line's satellite
// identifier and X, Y, Z (km) are read; the fixed columns are not used.
#include "sp3/sp3_reader.h"

#include <climits>
#include <cstring>

#include "common/numbers.h"

namespace {

// The system letter of GPS satellites in SP3-c/d identifiers ("PG05").
constexpr char kGpsSystemLetter = 'G';

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int16_t to_int16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// The GPS satellite number of a position line [line, limit) and where its
// text ends; false for another system's line or a line without a number.
bool parse_line_prn(const char* line, const char* limit, long* prn, const char** end) {
  if (line >= limit || line[0] != 'P') return false;
  const char* text = line + 1;
  if (text < limit && is_ascii_letter(*text)) {
    if (*text != kGpsSystemLetter) return false;
    ++text;
  }
  return scan_leading_long(text, limit, prn, end) && *prn >= 0;
}

}  // namespace

Sp3Opening open_sp3_file() {
  Sp3Opening opening;
  opening.file = open_text_file("sp3.txt", "r");
  if (opening.file == nullptr) {
    opening.failure =
        make_failure(FailureKind::fatal_error, "sp3.txt",
                     "\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  }
  return opening;
}

int sp3_piece_prn(const TextPiece& piece) {
  // The usual identifiers first: "PG05" or "P 5", one or two digits followed
  // by a blank, as the general scan below reads them too.
  const char* t = piece.text;
  if (piece.length >= 5 && t[0] == 'P' && (t[1] == kGpsSystemLetter || t[1] == ' ')) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(t[2]) && digit(t[3]) && t[4] == ' ') return (t[2] - '0') * 10 + (t[3] - '0');
    if (t[2] == ' ' && digit(t[3]) && t[4] == ' ') return t[3] - '0';
  }
  long prn = 0;
  const char* end = nullptr;
  if (!parse_line_prn(piece.text, piece.text + piece.length, &prn, &end)) return -1;
  return prn > INT_MAX ? INT_MAX : static_cast<int>(prn);
}

int sp3_line_prn(const char* line) { return sp3_piece_prn(TextPiece{line, std::strlen(line)}); }

// Fields of an epoch line "* yyyy mm dd hh mm ss.ssss": all six or none.
bool parse_sp3_epoch(const TextPiece& piece, Sp3Epoch* epoch) {
  if (piece.length == 0 || piece.text[0] != '*') return false;
  const char* limit = piece.text + piece.length;
  const char* text = piece.text + 1;
  long fields[5];
  for (long& field : fields) {
    if (!scan_leading_long(text, limit, &field, &text)) return false;
  }
  double seconds = 0.0;
  if (!scan_leading_double(text, limit, &seconds, &text)) return false;
  *epoch = Sp3Epoch{to_int16(fields[0]), to_int16(fields[1]), to_int16(fields[2]),
                    to_int16(fields[3]), to_int16(fields[4]), seconds};
  return true;
}

// Satellite number and X, Y, Z of a position line: all four or none.
bool parse_sp3_position(const TextPiece& piece, Sp3Position* position) {
  const char* limit = piece.text + piece.length;
  long prn = 0;
  const char* text = nullptr;
  if (!parse_line_prn(piece.text, limit, &prn, &text)) return false;
  double xyz[3];
  for (double& value : xyz) {
    if (!scan_leading_double(text, limit, &value, &text)) return false;
  }
  *position = Sp3Position{to_int16(prn), xyz[0], xyz[1], xyz[2]};
  return true;
}

bool sp3_position_lacks_data(const Sp3Position& position) {
  return position.x == position.y && position.y == position.z;
}

void warn_invalid_sp3_data(const NoteSink& notes) {
  note_bell(notes);
  note_stdout(notes, "\nWARNING  --  PRN does not have valid data in SP3 file...\n");
}

void warn_no_sp3_epoch(const NoteSink& notes) {
  note_bell(notes);
  note_stdout(notes, "\nWARNING  --  sp3.txt holds no epoch line the program can read...\n");
}

bool next_sp3_epoch(TextFile* file, Sp3Epoch* epoch) {
  *epoch = Sp3Epoch{};
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
    if (piece.text[0] == '*' && parse_sp3_epoch(piece, epoch)) return true;
  }
  return false;
}

Sp3PositionOutcome find_sp3_position(TextFile* file, int16_t prn, Sp3Position* position,
                                     const NoteSink& notes) {
  *position = Sp3Position{};
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
    // The position test comes first: only a star line that is not the wanted
    // position line ends the epoch.
    if (piece.text[0] == 'P' && prn >= 0 && sp3_piece_prn(piece) == prn) {
      if (!parse_sp3_position(piece, position) || sp3_position_lacks_data(*position)) {
        warn_invalid_sp3_data(notes);
        return Sp3PositionOutcome::invalid_data;
      }
      return Sp3PositionOutcome::found;
    }
    if (piece.text[0] == '*') return Sp3PositionOutcome::epoch_ended;
  }
  return Sp3PositionOutcome::end_of_file;
}
