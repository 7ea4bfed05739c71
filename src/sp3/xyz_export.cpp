// Menu key 9: for one chosen satellite, the X, Y, Z differences, SP3 minus
// almanac in km, one row per epoch of sp3.txt appended to DIFF_XYZ.CSV.
#include "sp3/xyz_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "input/almanac.h"
#include "input/notes.h"
#include "input/numbers.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "sp3/report_file.h"
#include "sp3/sp3_reader.h"

double rows_written;

namespace {

constexpr const char* kReportName = "DIFF_XYZ.CSV";

// Header lines 1 to 3 of a block, with the age at the export's first epoch.
bool write_block_header(TextFile* file, int16_t prn, const CalendarText& epoch_text) {
  const double age = almanac_age_days;
  return text_file_printf(file,
                          "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN %d\n",
                          prn) &&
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

// Asks for a PRN until the answer is empty (0) or one from 1 to 32.
int16_t ask_prn() {
  for (;;) {
    stdout_write("To quit press <ENTER KEY> only\n");
    stdout_write("Please Input PRN of satellite you require > ");
    read_answer_line(sp3_line, sizeof sp3_line);
    if (sp3_line[0] == '\0') return 0;
    int16_t prn = parse_prn_answer(sp3_line);
    if (prn >= kFirstXyzPrn && prn <= kLastXyzPrn) return prn;
    console_bell();
    stdout_write("\nNot Valid PRN !, please try again\n");
  }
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

Failure export_xyz_differences(int16_t prn) {
  rows_written = 0.0;
  TextFile* file = open_text_file(kReportName, "a");
  if (file == nullptr) {
    return report_open_failure(kReportName);
  }
  int16_t epoch_count = 0;
  bool gave_no_position = false;
  Sp3Epoch epoch;
  for (;;) {
    // Held at its ceiling so that a very long file never writes a second header.
    if (epoch_count < INT16_MAX) ++epoch_count;
    if (!next_sp3_epoch(&epoch)) {
      if (epoch_count == 1) warn_no_sp3_epoch();
      break;
    }
    CalendarText epoch_text = calendar_text(epoch_calendar_seconds(
        epoch.year, epoch.month, epoch.day, epoch.hour, epoch.minute, epoch.seconds));
    GpsTime time = gps_time_from_calendar(epoch.year, epoch.month, epoch.day, epoch.hour,
                                          epoch.minute, epoch.seconds);
    int16_t slot = find_almanac_index(prn);
    if (slot < 0) break;
    EcefPosition almanac = satellite_position(almanac_table.records[slot], time.seconds_of_week,
                                              static_cast<int16_t>(time.week));
    // The rows are written as computed; the screen says once that the
    // almanac, not the SP3 file, gives no position.
    if (!gave_no_position && !finite_position(almanac)) {
      warn_almanac_gives_no_position(almanac_table.records[slot]);
      gave_no_position = true;
    }
    if (epoch_count == 1 && !write_block_header(file, prn, epoch_text)) {
      close_text_file(file);
      return report_write_failure(kReportName);
    }
    Sp3Position precise;
    Sp3PositionOutcome outcome = find_sp3_position(prn, &precise);
    if (outcome == Sp3PositionOutcome::epoch_ended) {
      note_bell();
      note_stdout("WARNING  --  PRN not found in following SP3 file...\n");
    }
    if (outcome != Sp3PositionOutcome::found) break;
    if (!write_row(file, epoch_text, precise, almanac)) {
      close_text_file(file);
      return report_write_failure(kReportName);
    }
    rows_written += 1.0;
    check_signals();
  }
  if (!close_text_file(file)) return report_write_failure(kReportName);
  return {};
}

std::string xyz_saved_line(double rows) {
  if (!(rows > 1.0)) return {};
  char line[64];
  std::snprintf(line, sizeof line, " %.0f lines saved\n", rows);
  return line;
}

Failure run_xyz_difference() {
  console_clear_screen();
  stdout_write("\n   Write to file XYZ diff (SP3 - Almanac) for individual SV\n\n");
  stdout_write("\nData will be appended to the file DIFF_XYZ.CSV");
  write_spreadsheet_note();
  // A key waiting at the start of a cycle ends the screen; the menu discards it.
  while (!key_waiting()) {
    Failure failure = open_sp3_file();
    if (failed(failure)) return failure;
    int16_t prn = ask_prn();
    if (prn == 0) {
      close_sp3_file();
      return {};
    }
    failure = export_xyz_differences(prn);
    close_sp3_file();
    if (failed(failure)) return failure;
    const std::string saved = xyz_saved_line(rows_written);
    if (!saved.empty()) stdout_write(saved.c_str());
    stdout_write("\n");
  }
  return {};
}
