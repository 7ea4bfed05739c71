// The accuracy run's readers: recognition by content, the YUMA reader into a
// table of the run's own, one pass over each SP3 file, and the orbit.
#include "accuracy/accuracy_inputs.h"

#include <algorithm>
#include <cstring>

#include "input/almanac.h"
#include "input/input_files.h"
#include "input/sem_almanac.h"
#include "common/notes.h"
#include "common/screen_text.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"

namespace {

// The year the reader resolves weeks with. Any year serves: the run keeps
// only the week modulo 1024 and resolves it against each SP3 file.
constexpr int16_t kReaderYear = 2026;
// The YUMA keyword that recognises an almanac.
constexpr const char* kAlmanacKeyword = "id:";

// The one place the accuracy run reads text: line pieces of a file, as every
// reader of the program takes them (carriage returns dropped, a Ctrl-Z
// ending the file, pieces of at most kLinePieceLength characters).
class InputPieces {
 public:
  explicit InputPieces(const std::string& path) : file_(open_text_file(path.c_str(), "r")) {}
  ~InputPieces() {
    if (file_ != nullptr) close_text_file(file_);
  }
  InputPieces(const InputPieces&) = delete;
  InputPieces& operator=(const InputPieces&) = delete;

  bool opened() const { return file_ != nullptr; }
  bool next(TextPiece* piece) { return read_line_piece(file_, piece); }
  // The next `length` characters of text, left to be read.
  TextPiece peek(size_t length) { return peek_text(file_, length); }
  // "ended early: ..." once the file's compressed data ended at damage; empty otherwise.
  std::string damage() const { return input_damage(file_, "").message; }

 private:
  TextFile* file_;
};

// True when the line piece starts, after blanks, with "ID:" in any case, as
// every record of a YUMA file does (a text that only mentions the keyword
// is not an almanac).
bool starts_with_almanac_keyword(const TextPiece& piece, bool at_line_start) {
  if (!at_line_start) return false;
  size_t at = 0;
  while (at < piece.length && (piece.text[at] == ' ' || piece.text[at] == '\t')) ++at;
  const size_t length = std::strlen(kAlmanacKeyword);
  if (piece.length - at < length) return false;
  for (size_t k = 0; k < length; ++k) {
    const char c = piece.text[at + k];
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != kAlmanacKeyword[k]) return false;
  }
  return true;
}

}  // namespace

InputKind recognise_input(const std::string& path) {
  InputPieces pieces(path);
  if (!pieces.opened()) return InputKind::unreadable;
  const TextPiece head = pieces.peek(kSemHeaderLength);
  if (is_sem_almanac(head.text, head.length)) return InputKind::almanac;
  TextPiece piece{};
  size_t read = 0;
  bool first = true;
  bool sp3_header = false;
  bool almanac = false;
  bool at_line_start = true;  // the piece starts a line (a long line comes in pieces)
  while (read < kRecogniseBytes && pieces.next(&piece)) {
    if (first) sp3_header = piece.text[0] == '#';
    if (sp3_header && !first && at_line_start && piece.text[0] == '*') return InputKind::sp3;
    almanac = almanac || starts_with_almanac_keyword(piece, at_line_start);
    if (almanac && !sp3_header) return InputKind::almanac;
    first = false;
    read += piece.length;
    at_line_start = piece.text[piece.length - 1] == '\n';
  }
  return almanac ? InputKind::almanac : InputKind::neither;
}

Failure read_almanac_input(const std::string& path, AlmanacInput* almanac) {
  *almanac = AlmanacInput{path, {}, {}, {}};
  TextFile* file = open_text_file(path.c_str(), "r");
  if (file == nullptr) {
    return make_failure(FailureKind::fatal_error, path.c_str(), "cannot be opened");
  }
  const AlmanacReading reading = read_almanac_stream(file, kReaderYear, silent_note_sink(), path);
  close_text_file(file);
  if (failed(reading.failure)) return reading.failure;
  almanac->damage = reading.damage.message;
  // A record whose ID is no PRN, or a PRN an earlier record has, is left out
  // as on the menu, its ID quoted as the menu quotes it.
  constexpr size_t kQuotedIdWidth = 20;
  const UsableAlmanac usable = usable_almanac(reading.table, reading.id_texts);
  for (const AlmanacIdFinding& finding : usable.findings) {
    almanac->left_out.push_back(
        "record " + std::to_string(finding.slot + 1) + " (ID \"" +
        screen_text_cut(finding.text, kQuotedIdWidth) + "\", " +
        (finding.fault == AlmanacIdFault::not_a_prn
             ? std::string("not a PRN")
             : "PRN " + std::to_string(almanac_id_prn(finding.text)) + " already read") +
        ")");
  }
  for (int slot = 0; slot < usable.table.count; ++slot) {
    AlmanacRecord record = usable.table.records[slot];
    if (const char* field = unusable_almanac_field(record)) {
      almanac->left_out.push_back("PRN " + std::to_string(record.prn) + " (" + field + ")");
      continue;
    }
    record.week = static_cast<int16_t>(record.week % kWeeksPerRollover);
    almanac->records.push_back(record);
  }
  return {};
}

bool read_sp3_orbits(const std::string& path, Sp3Orbits* orbits) {
  *orbits = Sp3Orbits{path, {}, {}, {}};
  InputPieces pieces(path);
  if (!pieces.opened()) return false;
  // Track of each PRN seen, by PRN; -1 for none yet.
  std::vector<int> track_of(static_cast<size_t>(INT16_MAX) + 1, -1);
  bool in_epoch = false;
  TextPiece piece{};
  Sp3LineCount lines;
  Sp3EpochHistory history;
  while (pieces.next(&piece)) {
    const int64_t line = count_sp3_line(&lines, piece);
    if (piece.text[0] == '*') {
      // Only an epoch as key 8 takes it opens one: the position lines
      // under a line that names no real date, or that repeats the epoch
      // before it, are not read (a second time).
      Sp3Epoch epoch{};
      const Sp3EpochLine kind = read_sp3_epoch_line(piece, &history, &epoch);
      in_epoch = kind == Sp3EpochLine::epoch;
      if (!in_epoch) {
        const std::string problem = sp3_epoch_line_problem(kind, line, piece);
        if (!problem.empty()) orbits->notes.push_back(problem);
        continue;
      }
      orbits->epochs.push_back(epoch_calendar_seconds(epoch.year, epoch.month, epoch.day,
                                                      epoch.hour, epoch.minute, epoch.seconds) -
                               gps_epoch_seconds());
      for (Sp3Track& track : orbits->tracks) {
        track.valid.push_back(0);
        track.x.push_back(0.0);
        track.y.push_back(0.0);
        track.z.push_back(0.0);
      }
      continue;
    }
    if (!in_epoch || piece.text[0] != 'P') continue;
    const int prn = sp3_piece_prn(piece);
    if (prn < 0 || prn > INT16_MAX) continue;
    int& index = track_of[static_cast<size_t>(prn)];
    if (index < 0) {
      index = static_cast<int>(orbits->tracks.size());
      const size_t epochs = orbits->epochs.size();
      orbits->tracks.push_back(Sp3Track{static_cast<int16_t>(prn), std::vector<uint8_t>(epochs, 0),
                                        std::vector<double>(epochs, 0.0),
                                        std::vector<double>(epochs, 0.0),
                                        std::vector<double>(epochs, 0.0)});
    }
    Sp3Track& track = orbits->tracks[static_cast<size_t>(index)];
    const size_t at = orbits->epochs.size() - 1;
    if (track.valid[at] != kNoLine) continue;  // the first line of a PRN in an epoch counts
    Sp3Position position{};
    if (!parse_sp3_position(piece, &position) || sp3_position_lacks_data(position)) {
      track.valid[at] = kInvalidLine;
      continue;
    }
    track.valid[at] = kValidPosition;
    track.x[at] = position.x;
    track.y[at] = position.y;
    track.z[at] = position.z;
  }
  const std::string damage = pieces.damage();
  if (!damage.empty()) orbits->notes.push_back(damage);
  return true;
}

bool is_ended_early_note(const std::string& note) {
  // input_damage's message; no epoch-line note starts so ("line N: ...").
  return note.rfind("ended early: ", 0) == 0;
}

EcefPosition almanac_position_km(const AlmanacRecord& record, int64_t gps_seconds) {
  const GpsTime time = gps_time_from_count(gps_seconds);
  const EcefPosition metres =
      satellite_position(record, time.seconds_of_week, static_cast<int16_t>(time.week)).ecef;
  return EcefPosition{metres.x / kMetresPerKilometre, metres.y / kMetresPerKilometre,
                      metres.z / kMetresPerKilometre};
}

bool read_whole_text(const std::string& path, std::string* text) {
  text->clear();
  InputPieces pieces(path);
  if (!pieces.opened()) return false;
  TextPiece piece{};
  while (pieces.next(&piece)) text->append(piece.text, piece.length);
  return true;
}
