// Menu key 9's screen: the PRN prompt, an export per answer, the count saved.
#include "screens/xyz_screen.h"

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screens/spreadsheet_note.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"

namespace {

// Room for the answer to the PRN prompt; a longer answer is cut.
constexpr size_t kAnswerSize = 200;

// Asks for a PRN until the answer is empty (0) or one from 1 to 32.
int16_t ask_prn() {
  char answer[kAnswerSize];
  for (;;) {
    stdout_write("To quit press <ENTER KEY> only\n");
    stdout_write("Please Input PRN of satellite you require > ");
    read_answer_line(answer, sizeof answer);
    if (answer[0] == '\0') return 0;
    const int16_t prn = parse_prn_answer(answer);
    if (prn >= kFirstXyzPrn && prn <= kLastXyzPrn) return prn;
    console_bell();
    stdout_write("\nNot Valid PRN !, please try again\n");
  }
}

}  // namespace

Failure run_xyz_difference(const Session& session) {
  console_clear_screen();
  stdout_write("\n   Write to file XYZ diff (SP3 - Almanac) for individual SV\n\n");
  stdout_write("\nData will be appended to the file DIFF_XYZ.CSV");
  write_spreadsheet_note();
  const NoteSink notes = console_note_sink();
  // A key waiting at the start of a cycle ends the screen; the menu discards it.
  while (!key_waiting()) {
    const Sp3Opening sp3 = open_sp3_file(session.inputs.sp3);
    if (failed(sp3.failure)) return sp3.failure;
    const int16_t prn = ask_prn();
    if (prn == 0) {
      close_text_file(sp3.file);
      return {};
    }
    const XyzExportResult result =
        export_xyz_differences(session.almanac, sp3.file, prn, notes, session.inputs.sp3);
    close_text_file(sp3.file);
    if (failed(result.failure)) return result.failure;
    const std::string saved = xyz_saved_line(result.rows_written);
    if (!saved.empty()) stdout_write(saved.c_str());
    warn_sp3_ended_early(result.damage, notes);
    stdout_write("\n");
  }
  return {};
}
