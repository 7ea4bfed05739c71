// Menu key 9: for one chosen satellite, the X, Y, Z differences, SP3 minus
// almanac in km, one row per epoch of sp3.txt appended to DIFF_XYZ.CSV.
#include "sp3/xyz_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/numbers.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/process.h"
#include "sp3/almanac_warnings.h"
#include "sp3/report_lock.h"
#include "sp3/sp3_reader.h"

namespace {

constexpr const char* kReportName = "DIFF_XYZ.CSV";

// Header lines 1 to 3 of a block, with the age at the export's first epoch.
bool write_block_header(TextFile* file, int16_t prn, const CalendarText& epoch_text, double age) {
  return text_file_printf(
             file, "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN %d\n", prn) &&
         text_file_printf(file, "Almanac Epoch %.3f days ", std::fabs(age)) &&
         text_file_printf(file, "%s", age < 0.0 ? "in future w.r.t " : "old w.r.t. ") &&
         text_file_printf(file, "%s", epoch_text.text) &&
         text_file_printf(file, "Date,X diff,Y diff,Z diff\n") && text_file_commit(file);
}

// A difference in km as "%f" writes it in the C locale: six decimals, a
// minus sign when negative, "inf" or "nan" with their signs. Appends it at
// `out`; nullptr when `end` leaves no room.
char* put_difference(char* out, char* end, double km) {
  const std::to_chars_result result = std::to_chars(out, end, km, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? result.ptr : nullptr;
}

// One row: the epoch's date text without its line break, then the
// differences in km. Rows reach the file in whole lines, many at a time:
// when enough have gathered, at the end of the export, before the program
// waits for more of sp3.txt, and whenever the program ends.
bool write_row(TextFile* file, const CalendarText& epoch_text, const Sp3Position& precise,
               const EcefPosition& almanac) {
  const double differences[3] = {precise.x - almanac.x / kMetresPerKilometre,
                                 precise.y - almanac.y / kMetresPerKilometre,
                                 precise.z - almanac.z / kMetresPerKilometre};
  // Room for the date and three numbers of any size (1e308 has 309 digits).
  constexpr size_t kNumberRoom = 330;
  char row[sizeof epoch_text.text + 3 * kNumberRoom];
  char* const end = row + sizeof row;
  const size_t date_length = std::strcspn(epoch_text.text, "\n");
  std::memcpy(row, epoch_text.text, date_length);
  char* out = row + date_length;
  for (double difference : differences) {
    *out++ = ',';
    out = put_difference(out, end - 1, difference);
    if (out == nullptr) {
      return text_file_printf(file, "%.*s,%f,%f,%f\n", static_cast<int>(date_length),
                              epoch_text.text, differences[0], differences[1], differences[2]);
    }
  }
  *out++ = '\n';
  return text_file_append(file, row, static_cast<size_t>(out - row));
}

}  // namespace

int16_t parse_prn_answer(const char* answer) {
  long value = 0;
  const char* end = nullptr;
  if (!scan_leading_long(answer, answer + std::strlen(answer), &value, &end)) return 0;
  // Out of the 16-bit range means out of the PRN range too; never let a
  // wrap-around turn 65543 into 7.
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

XyzExportResult export_xyz_differences(const AlmanacTable& table, TextFile* sp3, int16_t prn,
                                       const NoteSink& notes, const std::string& sp3_name) {
  XyzExportResult result;
  TextFile* file = open_text_file(kReportName, "a");
  if (file == nullptr) {
    result.failure = report_open_failure(kReportName);
    return result;
  }
  // Held from the block's first line to its last row, the file's close
  // included, when its last rows are written.
  ReportBlockLock lock(kReportName, notes);
  const auto fail = [&] {
    close_text_file(file);
    result.failure = report_write_failure(kReportName);
    return result;
  };
  Sp3Scan scan;
  scan.file = sp3;
  scan.name = sp3_name;
  Sp3EpochTally tally;
  bool in_almanac = true;
  int16_t epoch_count = 0;
  bool gave_no_position = false;
  Sp3Epoch epoch;
  for (;;) {
    // Held at its ceiling so that a very long file never writes a second header.
    if (epoch_count < INT16_MAX) ++epoch_count;
    if (!next_scan_epoch(&scan, &epoch, notes)) {
      if (epoch_count == 1) warn_no_sp3_epoch(notes, sp3_name);
      break;
    }
    CalendarText epoch_text = calendar_text(epoch_calendar_seconds(
        epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, epoch.seconds));
    GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                          epoch.minute, epoch.seconds);
    int16_t slot = find_almanac_index(table, prn, notes);
    if (slot < 0) {
      in_almanac = false;
      break;
    }
    const AlmanacRecord& record = table.records[slot];
    const SatellitePosition almanac =
        satellite_position(record, time.seconds_of_week, static_cast<int16_t>(time.week));
    // The rows are written as computed; the screen says once that the
    // almanac, not the SP3 file, gives no position.
    if (!gave_no_position && !finite_position(almanac.ecef)) {
      warn_almanac_gives_no_position(record, notes);
      gave_no_position = true;
    }
    if (epoch_count == 1) {
      lock.take();
      if (!write_block_header(file, prn, epoch_text, almanac.almanac_age_days)) return fail();
    }
    // An epoch without a valid position line of the PRN is skipped; the
    // export goes on to the end of the file.
    Sp3Position precise;
    switch (find_scan_position(&scan, prn, &precise)) {
      case Sp3PositionOutcome::found:
        if (!write_row(file, epoch_text, precise, almanac.ecef)) return fail();
        ++tally.used;
        result.rows_written += 1.0;
        break;
      case Sp3PositionOutcome::invalid_data: ++tally.invalid; break;
      case Sp3PositionOutcome::epoch_ended:
      case Sp3PositionOutcome::end_of_file: ++tally.absent; break;
    }
    check_signals();
  }
  if (in_almanac && sp3_prn_absent_from_file(tally)) {
    note_bell(notes);
    note_stdout(notes, "WARNING  --  PRN not found in following SP3 file...\n");
  } else if (in_almanac) {
    warn_skipped_sp3_epochs(prn, tally, notes);
  }
  if (!close_text_file(file)) result.failure = report_write_failure(kReportName);
  result.damage = input_damage(sp3, sp3_name);
  return result;
}

std::string xyz_saved_line(double rows) {
  if (!(rows > 1.0)) return {};
  char line[64];
  std::snprintf(line, sizeof line, " %.0f lines saved\n", rows);
  return line;
}
