// Menu key 8's screen around the LLA summary run.
#include "screens/lla_summary_screen.h"

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screens/spreadsheet_note.h"
#include "sp3/lla_summary.h"
#include "sp3/sp3_reader.h"

namespace {

void write_star() { stdout_write("*"); }

void write_summary_file_note() {
  stdout_write("Data will be appended to the file SUMM_LLA.CSV");
  write_spreadsheet_note();
}

}  // namespace

Failure run_lla_summary(const Session& session) {
  console_clear_screen();
  stdout_write("\n  Write to file full summary of LLA diff (SP3 - Almanac) for all SV's\n\n");
  // A key stops the run; the menu discards it.
  const LlaRunHooks hooks{key_waiting, write_star, write_summary_file_note};
  const NoteSink notes = console_note_sink();
  const LlaSummaryResult result =
      summarise_almanac(session.almanac, hooks, notes, session.inputs.sp3);
  if (failed(result.failure) || result.run.satellites_done < session.almanac.count) {
    return result.failure;
  }
  discard_waiting_keys();
  const std::string thresholds = lla_threshold_lines(result.run);
  if (!thresholds.empty()) stdout_write(thresholds.c_str());
  // The rows stand; the warning says they come from the text before the damage.
  warn_sp3_ended_early(result.damage, notes);
  stdout_write("\n\nPress any Key to return to Menu...");
  read_key();
  return {};
}
