// sp3.txt reading: epoch lines ("*") and position lines ("P"), classified by
// their first character, read forward only in 189-character pieces.
//
// Format: SP3 precise-orbit files, versions a to d (NGS/IGS). Only the
// marker, the epoch's six date fields and a position line's satellite
// identifier and X, Y, Z (km) are read; the fixed columns are not used.
#include "sp3/sp3_reader.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/numbers.h"
#include "common/screen_text.h"
#include "orbit/calendar.h"

namespace {

// The system letter of GPS satellites in SP3-c/d identifiers ("PG05").
constexpr char kGpsSystemLetter = 'G';

// Seconds an epoch may show: 0 to below 61, room for a leap second.
constexpr double kSecondsLimit = 61.0;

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

Sp3Opening open_sp3_file(const std::string& name) {
  Sp3Opening opening;
  opening.file = open_text_file(name.c_str(), "r");
  if (opening.file == nullptr) {
    opening.failure =
        make_failure(FailureKind::fatal_error, name.c_str(), file_not_found_message(name));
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

void warn_sp3_ended_early(const Failure& damage, const NoteSink& notes) {
  if (!failed(damage)) return;
  note_bell(notes);
  note_stdout_printf(notes, "\nWARNING  --  %s\n", input_damage_text(damage).c_str());
}

void warn_no_sp3_epoch(const NoteSink& notes, const std::string& name) {
  note_bell(notes);
  note_stdout_printf(notes, "\nWARNING  --  %s holds no epoch line the program can read...\n",
                     shown_file_name(name).c_str());
}

bool next_sp3_epoch(TextFile* file, Sp3Epoch* epoch) {
  *epoch = Sp3Epoch{};
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
    if (piece.text[0] == '*' && parse_sp3_epoch(piece, epoch) && sp3_epoch_is_real(*epoch)) {
      return true;
    }
  }
  *epoch = Sp3Epoch{};
  return false;
}

namespace {

// The search of find_sp3_position, without its warning: reads `file` on to
// the position line of `prn` or to the next star line, which is left in
// *piece (with its line number in *line when `lines` counts them).
Sp3PositionOutcome search_position(TextFile* file, int16_t prn, Sp3Position* position,
                                   Sp3LineCount* lines, TextPiece* piece, int64_t* line) {
  *position = Sp3Position{};
  while (read_line_piece(file, piece)) {
    if (lines != nullptr) *line = count_sp3_line(lines, *piece);
    // The position test comes first: only a star line that is not the wanted
    // position line ends the epoch.
    if (piece->text[0] == 'P' && prn >= 0 && sp3_piece_prn(*piece) == prn) {
      if (!parse_sp3_position(*piece, position) || sp3_position_lacks_data(*position)) {
        return Sp3PositionOutcome::invalid_data;
      }
      return Sp3PositionOutcome::found;
    }
    if (piece->text[0] == '*') return Sp3PositionOutcome::epoch_ended;
  }
  return Sp3PositionOutcome::end_of_file;
}

// "line N: 'TEXT' " with the piece shown as the screen shows file text.
std::string quoted_line(int64_t line, const TextPiece& piece) {
  std::string_view text(piece.text, piece.length);
  const size_t last = text.find_last_not_of(" \t\n");
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  return "line " + std::to_string(line) + ": '" + screen_text(text) + "' ";
}

}  // namespace

Sp3PositionOutcome find_sp3_position(TextFile* file, int16_t prn, Sp3Position* position,
                                     const NoteSink& notes) {
  TextPiece piece{};
  int64_t line = 0;
  const Sp3PositionOutcome outcome = search_position(file, prn, position, nullptr, &piece, &line);
  if (outcome == Sp3PositionOutcome::invalid_data) warn_invalid_sp3_data(notes);
  return outcome;
}

// ---------------------------------------------------------------- epoch lines

int64_t count_sp3_line(Sp3LineCount* count, const TextPiece& piece) {
  if (count->at_line_start) ++count->line;
  count->at_line_start = piece.length > 0 && piece.text[piece.length - 1] == '\n';
  return count->line;
}

bool sp3_epoch_is_real(const Sp3Epoch& epoch) {
  return is_calendar_date(epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, 0) &&
         epoch.seconds >= 0.0 && epoch.seconds < kSecondsLimit;
}

Sp3EpochLine judge_sp3_epoch(const Sp3Epoch& epoch, Sp3EpochHistory* history) {
  if (!sp3_epoch_is_real(epoch)) return Sp3EpochLine::not_a_date;
  const Sp3Epoch& last = history->last;
  if (history->any && epoch.year == last.year && epoch.month == last.month &&
      epoch.day == last.day && epoch.hour == last.hour && epoch.minute == last.minute &&
      epoch.seconds == last.seconds) {
    return Sp3EpochLine::repeated;
  }
  history->any = true;
  history->last = epoch;
  return Sp3EpochLine::epoch;
}

Sp3EpochLine read_sp3_epoch_line(const TextPiece& piece, Sp3EpochHistory* history,
                                 Sp3Epoch* epoch) {
  if (!parse_sp3_epoch(piece, epoch)) return Sp3EpochLine::unreadable;
  return judge_sp3_epoch(*epoch, history);
}

std::string sp3_epoch_line_problem(Sp3EpochLine kind, int64_t line, const TextPiece& piece) {
  switch (kind) {
    case Sp3EpochLine::not_a_date:
      return quoted_line(line, piece) + "is not a real date and time (epoch skipped)";
    case Sp3EpochLine::repeated:
      return quoted_line(line, piece) + "repeats the epoch before it (read once)";
    case Sp3EpochLine::epoch:
    case Sp3EpochLine::unreadable: break;
  }
  return {};
}

void note_sp3_epoch_line(Sp3EpochLine kind, int64_t line, const TextPiece& piece,
                         const NoteSink& notes, const std::string& name) {
  const char* label = kind == Sp3EpochLine::not_a_date ? "WARNING"
                      : kind == Sp3EpochLine::repeated ? "NOTE"
                                                       : nullptr;
  if (label == nullptr) return;
  note_bell(notes);
  note_stdout_printf(notes, "\n%s  --  %s %s\n", label, shown_file_name(name).c_str(),
                     sp3_epoch_line_problem(kind, line, piece).c_str());
}

// ---------------------------------------------------------------- one satellite's epochs

bool sp3_prn_absent_from_file(const Sp3EpochTally& tally) {
  return tally.used == 0 && tally.invalid == 0 && tally.absent > 0;
}

void warn_skipped_sp3_epochs(int16_t prn, const Sp3EpochTally& tally, const NoteSink& notes) {
  if (sp3_prn_absent_from_file(tally) || tally.invalid + tally.absent == 0) return;
  note_bell(notes);
  if (tally.used == 0) {
    note_stdout_printf(notes, "\nWARNING  --  PRN %d does not have valid data in SP3 file...\n",
                       prn);
    return;
  }
  std::string skipped;
  if (tally.invalid > 0) {
    skipped += ", " + std::to_string(tally.invalid) + " without valid data in SP3 file skipped";
  }
  if (tally.absent > 0) skipped += ", " + std::to_string(tally.absent) + " not in SP3 file skipped";
  const int64_t epochs = tally.used + tally.invalid + tally.absent;
  note_stdout_printf(notes, "\nWARNING  --  PRN %d: %s of %s epochs used%s\n", prn,
                     std::to_string(tally.used).c_str(), std::to_string(epochs).c_str(),
                     skipped.c_str());
}

bool next_scan_epoch(Sp3Scan* scan, Sp3Epoch* epoch, const NoteSink& notes) {
  TextPiece piece{};
  for (;;) {
    int64_t line = 0;
    if (scan->holds_star_line) {
      scan->holds_star_line = false;
      piece = TextPiece{scan->star_line.data(), scan->star_line.size()};
      line = scan->star_line_number;
    } else if (read_line_piece(scan->file, &piece)) {
      line = count_sp3_line(&scan->lines, piece);
    } else {
      *epoch = Sp3Epoch{};
      return false;
    }
    if (piece.text[0] != '*') continue;
    const Sp3EpochLine kind = read_sp3_epoch_line(piece, &scan->history, epoch);
    if (kind == Sp3EpochLine::epoch) return true;
    note_sp3_epoch_line(kind, line, piece, notes, scan->name);
  }
}

Sp3PositionOutcome find_scan_position(Sp3Scan* scan, int16_t prn, Sp3Position* position) {
  TextPiece piece{};
  int64_t line = 0;
  const Sp3PositionOutcome outcome =
      search_position(scan->file, prn, position, &scan->lines, &piece, &line);
  if (outcome == Sp3PositionOutcome::epoch_ended) {
    scan->holds_star_line = true;
    scan->star_line.assign(piece.text, piece.length);
    scan->star_line_number = line;
  }
  return outcome;
}
