// The per-satellite re-reading path of menu key 8, as the reference the
// one pass is compared with (lla_rereading_path.h).
#include "reference/lla_rereading_path.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/notes.h"
#include "input/almanac.h"
#include "orbit/gps_time.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "screens/spreadsheet_note.h"
#include "sp3/lla_epoch.h"
#include "sp3/lla_report.h"
#include "sp3/report_lock.h"
#include "sp3/sp3_reader.h"

namespace reference {
namespace {

constexpr int kCtrlZ = 0x1A;
constexpr char kGpsSystemLetter = 'G';

}  // namespace

// A failed open is not reported here: it leaves stream null, which read_line treats as an ended
// file and summarise_satellite turns into a failure.
LineFile open_line_file(const char* name) {
  LineFile file;
  file.stream = std::fopen(name, "r");
  return file;
}

void close_line_file(LineFile* file) {
  if (file->stream != nullptr) std::fclose(file->stream);
  file->stream = nullptr;
}

// A line longer than limit - 1 comes back over several calls: with a limit of 190, a 250-character
// line gives 189 characters, then 61. Callers that look at buffer[0] therefore judge each piece as
// if it were a line.
bool read_line(LineFile* file, char* buffer, int limit) {
  int length = 0;
  buffer[0] = '\0';
  file->length = 0;
  if (file->stream == nullptr || file->ended) return false;
  check_signals();
  while (length < limit - 1) {
    const int c = getc_unlocked(file->stream);
    // An interrupted read also returns EOF, so it is told apart here. Without clearing the error
    // and retrying, a signal would end the file early; the characters already in the buffer are
    // kept.
    if (c == EOF && std::ferror(file->stream) && errno == EINTR) {
      std::clearerr(file->stream);
      check_signals();
      continue;
    }
    if (c == EOF || c == kCtrlZ) {
      file->ended = true;
      break;
    }
    // A dropped carriage return does not count towards limit or length.
    if (c == '\r') continue;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  file->length = static_cast<size_t>(length);
  // Text before the end of the file still counts as a line: "ab" followed by Ctrl-Z returns true
  // with "ab", and the next call returns false through ended.
  return length > 0;
}

namespace {

LineFile open_sp3() { return open_line_file("sp3.txt"); }
void close_sp3(LineFile* file) { close_line_file(file); }

// ---------------------------------------------------------------- fields

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The cast matters because isspace is undefined for a negative char other than EOF.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Finds the end of a plain decimal number by its own walk, then lets strtod compute the value.
// Without a digit it returns false and leaves value and end untouched, so "nan" and "inf" are
// refused.
bool scan_double(const char* text, double* value, const char** end) {
  const char* p = text;
  while (is_space(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (is_digit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p, digits = true;
  }
  if (!digits) return false;
  // The exponent belongs to the number only if a digit follows: "1.5E+" gives 1.5 and leaves end
  // at the E.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  char* stop = nullptr;
  double parsed = std::strtod(start, &stop);
  // strtod accepts forms the walk does not. For "0x10" the walk stops after "0" while strtod reads
  // on to 16, so the walked characters alone are copied and converted again, giving 0.
  if (stop != p) {
    char number[400];
    size_t length = static_cast<size_t>(p - start);
    if (length >= sizeof number) length = sizeof number - 1;
    std::memcpy(number, start, length);
    number[length] = '\0';
    parsed = std::strtod(number, nullptr);
  }
  *value = parsed;
  *end = p;
  return true;
}

// strtol skips leading white space and stays at the limits of long on overflow, so a huge number
// still parses; the callers narrow it afterwards.
bool parse_long(const char* text, long* value, const char** end) {
  char* stop = nullptr;
  const long parsed = std::strtol(text, &stop, 10);
  if (stop == text) return false;
  *value = parsed;
  *end = stop;
  return true;
}

// Clamping keeps an out-of-range field out of range: 70000 becomes 32767, where a plain cast would
// wrap it to 4464.
int16_t to_int16(long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// Takes "PG05", "P05" and "P  5" as 5 and refuses "PR05", since a letter other than G marks
// another system. After success, end stands just past the number, where the coordinates start.
bool parse_line_prn(const char* line, long* prn, const char** end) {
  if (line[0] != 'P') return false;
  const char* text = line + 1;
  if (std::isalpha(static_cast<unsigned char>(*text))) {
    if (*text != kGpsSystemLetter) return false;
    ++text;
  }
  return parse_long(text, prn, end) && *prn >= 0;
}

int line_prn(const char* line) {
  long prn = 0;
  const char* end = nullptr;
  if (!parse_line_prn(line, &prn, &end)) return -1;
  // Clamped, not cast, so that a huge number cannot wrap round to the PRN of a real satellite.
  return prn > INT_MAX ? INT_MAX : static_cast<int>(prn);
}

// The caller has already checked for the '*' that is stepped over here. Each parse starts where
// the last one stopped, and epoch is written only when all six fields were read.
bool parse_epoch_line(const char* line, Sp3Epoch* epoch) {
  long fields[5];
  const char* text = line + 1;
  for (long& field : fields) {
    if (!parse_long(text, &field, &text)) return false;
  }
  double seconds = 0.0;
  if (!scan_double(text, &seconds, &text)) return false;
  *epoch = Sp3Epoch{to_int16(fields[0]), to_int16(fields[1]), to_int16(fields[2]),
                    to_int16(fields[3]), to_int16(fields[4]), seconds};
  return true;
}

// The fields are not read from fixed columns: in "PG05-12345.5" the PRN ends at the minus sign and
// x is -12345.5. Text after the third number is ignored.
bool parse_position_line(const char* line, Sp3Position* position) {
  long prn = 0;
  const char* text = nullptr;
  if (!parse_line_prn(line, &prn, &text)) return false;
  double xyz[3];
  for (double& value : xyz) {
    if (!scan_double(text, &value, &text)) return false;
  }
  *position = Sp3Position{to_int16(prn), xyz[0], xyz[1], xyz[2]};
  return true;
}

// ---------------------------------------------------------------- the scan

// Room for a line piece of 189 characters and its null character.
constexpr int kLineSize = 200;
constexpr int kLineReadLimit = 190;

// One satellite's scan of its own open file.
struct SatelliteScan {
  const AlmanacTable& table;
  const NoteSink& notes;
  int16_t prn;
  // Nothing closes this automatically; whoever builds a scan must call close_sp3 on it.
  LineFile file;
  LlaDifferenceStats stats = fresh_lla_stats();
  char line[kLineSize] = {};
  Sp3EpochHistory history = {};
  Sp3EpochTally tally = {};
  // `line` holds the epoch line that ended the last position search.
  bool holds_star_line = false;
};

// The length comes from the reader, not from strlen, so a null character within the line does not
// cut it short.
TextPiece piece_of(const SatelliteScan& scan) { return TextPiece{scan.line, scan.file.length}; }

// The next epoch taken; epoch lines that are not are passed over silently
// (the file's notes on them are said once, by read_file_facts).
bool next_epoch(SatelliteScan* scan, Sp3Epoch* epoch) {
  *epoch = Sp3Epoch{};
  for (;;) {
    // find_position has already read this line from the file. Reading another one here would lose
    // the epoch that it starts.
    if (scan->holds_star_line) {
      scan->holds_star_line = false;
    } else if (!read_line(&scan->file, scan->line, kLineReadLimit)) {
      return false;
    }
    // Only lines that parse reach judge_sp3_epoch, so the history is fed the same epochs, in the
    // same order, as in read_file_facts.
    if (scan->line[0] == '*' && parse_epoch_line(scan->line, epoch) &&
        judge_sp3_epoch(*epoch, &scan->history) == Sp3EpochLine::epoch) {
      return true;
    }
  }
}

// The satellite's first line in the epoch decides. After it, next_epoch passes over the remaining
// position lines, so a second line for the same PRN is not looked at.
Sp3PositionOutcome find_position(SatelliteScan* scan, Sp3Position* position) {
  *position = Sp3Position{};
  const char* line = scan->line;
  while (read_line(&scan->file, scan->line, kLineReadLimit)) {
    // The test for a negative PRN is needed because line_prn returns -1 for an unusable line,
    // which would otherwise match a PRN of -1.
    if (line[0] == 'P' && scan->prn >= 0 && line_prn(line) == scan->prn) {
      // SP3 marks a missing position with three zeros; the test refuses any three equal
      // coordinates, those included.
      if (!parse_position_line(line, position) ||
          (position->x == position->y && position->y == position->z)) {
        return Sp3PositionOutcome::invalid_data;
      }
      return Sp3PositionOutcome::found;
    }
    if (line[0] == '*') {
      scan->holds_star_line = true;
      return Sp3PositionOutcome::epoch_ended;
    }
  }
  return Sp3PositionOutcome::end_of_file;
}

// What one epoch of the satellite's scan gave.
enum class EpochResult {
  sample,       // the almanac and SP3 points are ready
  skipped,      // no valid position line of the satellite in it
  end_of_file,  // no epoch left
  not_in_almanac,
  gave_up,  // a position that cannot be converted, after its message
};

// Takes one epoch through both sources, the almanac point first and then the satellite's position
// line. Both points are ready for use only when the result is sample.
EpochResult compare_epoch(SatelliteScan* scan, LlaPoint* almanac, LlaPoint* sp3) {
  Sp3Epoch epoch;
  if (!next_epoch(scan, &epoch)) return EpochResult::end_of_file;
  LlaDifferenceStats& stats = scan->stats;
  const int64_t epoch_seconds = epoch_calendar_seconds(epoch.year, epoch.month, epoch.day,
                                                       epoch.hour, epoch.minute, epoch.seconds);
  // Rewritten at each epoch while there is no sample: if the first two epochs are skipped and the
  // third is used, the text is that of the third.
  if (stats.sample_count == 0.0) stats.epoch_text = calendar_text(epoch_seconds);
  const int16_t slot = find_almanac_index(scan->table, scan->prn, scan->notes);
  if (slot < 0) return EpochResult::not_in_almanac;
  const GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                              epoch.minute, epoch.seconds);
  double age = 0.0;
  const bool converted =
      almanac_epoch_lla(scan->table.records[slot], time, epoch_seconds, almanac, &age, scan->notes);
  // Stored before the conversion is checked, so the age is kept even when the scan gives up here.
  if (stats.sample_count == 0.0) stats.age_at_first_epoch = age;
  if (!converted) return EpochResult::gave_up;
  Sp3Position position;
  switch (find_position(scan, &position)) {
    case Sp3PositionOutcome::found: break;
    case Sp3PositionOutcome::invalid_data: ++scan->tally.invalid; return EpochResult::skipped;
    // Both mean the epoch had no line for this satellite. After end_of_file the next call to
    // next_epoch finds no more lines and ends the scan.
    case Sp3PositionOutcome::epoch_ended:
    case Sp3PositionOutcome::end_of_file: ++scan->tally.absent; return EpochResult::skipped;
  }
  if (!sp3_epoch_lla(position, epoch_seconds, sp3, scan->notes)) return EpochResult::gave_up;
  ++scan->tally.used;
  return EpochResult::sample;
}

// What the file says as a whole: whether it has an epoch, the interval its
// first two give, and the notes on its epoch lines, said here in file order.
struct FileFacts {
  bool opened = false;
  bool any_epoch = false;
  std::string interval;
};

// Reads the whole file once, using a scan only for its line buffer and epoch history; its PRN of 0
// is not used. An absent file gives opened and any_epoch as false.
FileFacts read_file_facts(const AlmanacTable& table, const NoteSink& notes) {
  FileFacts facts;
  SatelliteScan scan{table, notes, 0, open_sp3()};
  facts.opened = scan.file.stream != nullptr;
  Sp3Epoch epochs[2];
  int taken = 0;
  Sp3LineCount lines;
  while (read_line(&scan.file, scan.line, kLineReadLimit)) {
    // Counted before the filter below, so that the line number in a note takes in the lines that
    // are not epochs.
    const int64_t line = count_sp3_line(&lines, piece_of(scan));
    Sp3Epoch epoch;
    if (scan.line[0] != '*' || !parse_epoch_line(scan.line, &epoch)) continue;
    const Sp3EpochLine kind = judge_sp3_epoch(epoch, &scan.history);
    if (kind != Sp3EpochLine::epoch) {
      note_sp3_epoch_line(kind, line, piece_of(scan), notes);
    } else if (taken < 2) {
      epochs[taken++] = epoch;
    }
  }
  close_sp3(&scan.file);
  facts.any_epoch = taken > 0;
  facts.interval =
      sample_interval_label(taken > 0 ? &epochs[0] : nullptr, taken > 1 ? &epochs[1] : nullptr);
  return facts;
}

Failure summarise_satellite(const AlmanacTable& table, int16_t prn, const LlaRunHooks& hooks,
                            const FileFacts& facts, const NoteSink& notes, LlaSummaryRun* run,
                            ReportBlockLock* lock) {
  SatelliteScan scan{table, notes, prn, open_sp3()};
  if (scan.file.stream == nullptr) {
    return make_failure(FailureKind::fatal_error, "sp3.txt",
                        "\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  }
  LlaPoint almanac{};
  LlaPoint sp3{};
  EpochResult result = EpochResult::sample;
  // A skipped epoch does not end the scan; the other three results do.
  while ((result = compare_epoch(&scan, &almanac, &sp3)) == EpochResult::sample ||
         result == EpochResult::skipped) {
    if (result == EpochResult::sample) fold_lla_differences(&scan.stats, almanac, sp3);
    check_signals();
  }
  // A PRN missing from the almanac gets neither message here, and a scan that gave up warns of
  // skipped epochs only if it had used at least one.
  if (result == EpochResult::end_of_file && sp3_prn_absent_from_file(scan.tally)) {
    note_prn_not_in_sp3(prn, notes);
  } else if (result == EpochResult::end_of_file ||
             (result == EpochResult::gave_up && scan.tally.used > 0)) {
    warn_skipped_sp3_epochs(prn, scan.tally, notes);
  }
  Failure failure;
  if (scan.stats.sample_count < 1.0) {
    // Without a sample no row is written, but failure stays empty and the run goes on. The bell is
    // left out for a file with no epochs, which the caller has already warned about.
    if (facts.any_epoch) note_bell(notes);
  } else {
    count_width_thresholds(scan.stats, run);
    // Taken only when there is a row to write, so a run without samples does not ask for the
    // report's lock.
    lock->take();
    failure = write_lla_summary_row(prn, scan.stats, run->satellites_done == 0, hooks.block_started,
                                    facts.interval);
  }
  close_sp3(&scan.file);
  return failure;
}

}  // namespace

LlaSummaryResult summarise_almanac_rereading(const AlmanacTable& table, const LlaRunHooks& hooks,
                                             const NoteSink& notes) {
  LlaSummaryResult result;
  FileFacts facts;
  ReportBlockLock lock(kLlaReportName, notes);
  for (int slot = 0; slot < table.count; ++slot) {
    const int16_t prn = table.records[slot].prn;
    // A stop returns no failure; the caller recognises it by satellites_done being below the
    // table's count.
    if (hooks.stop_requested && hooks.stop_requested()) return result;
    // Done after the first stop test, so an empty almanac or a run stopped at once does not open
    // sp3.txt.
    if (slot == 0) {
      facts = read_file_facts(table, notes);
      // A file that could not be opened gets no warning here, because summarise_satellite reports
      // it as a failure.
      if (facts.opened && !facts.any_epoch) warn_no_sp3_epoch(notes);
    }
    result.failure = summarise_satellite(table, prn, hooks, facts, notes, &result.run, &lock);
    if (failed(result.failure)) return result;
    if (hooks.satellite_done) hooks.satellite_done();
    ++result.run.satellites_done;
    check_signals();
  }
  return result;
}

namespace {

void write_star() { stdout_write("*"); }

void write_summary_file_note() {
  stdout_write("Data will be appended to the file SUMM_LLA.CSV");
  write_spreadsheet_note();
}

}  // namespace

Failure run_lla_summary_rereading(const Session& session) {
  console_clear_screen();
  stdout_write("\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n");
  // The hooks are filled by position, so their order must follow the declaration of LlaRunHooks.
  const LlaRunHooks hooks{key_waiting, write_star, write_summary_file_note};
  const LlaSummaryResult result =
      summarise_almanac_rereading(session.almanac, hooks, console_note_sink());
  // A failed or stopped run skips the thresholds and the closing prompt.
  if (failed(result.failure) || result.run.satellites_done < session.almanac.count) {
    return result.failure;
  }
  // A key typed after the last stop test would otherwise answer the prompt below before it could
  // be read.
  discard_waiting_keys();
  const std::string thresholds = lla_threshold_lines(result.run);
  if (!thresholds.empty()) stdout_write(thresholds.c_str());
  stdout_write("\n\nPress any Key to return to Menu...");
  read_key();
  return {};
}

}  // namespace reference
