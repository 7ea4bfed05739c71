// Menu key 7: the almanac table one record at a time, a key between records.
#include "screens/almanac_listing.h"

#include "orbit/constants.h"
#include "platform/console.h"
#include "platform/keyboard.h"

void print_almanac_record(const AlmanacTable& table, int slot) {
  const AlmanacRecord& r = table.records[slot];
  stdout_printf("SatId\t%02d\nEccent\t%e\nToa\t%e\n", r.prn, r.eccentricity, r.toa);
  stdout_printf("Incl\t%e\nRRAAN\t%e\nSQRT\t%e\nRAAN\t%e\nPerig\t%e\n", r.inclination,
                r.right_ascension_rate, r.sqrt_a, r.right_ascension, r.arg_of_perigee);
  stdout_printf("MA\t%e\nAf0\t%e\nAf1\t%e\n", r.mean_anomaly, r.af0, r.af1);
  stdout_printf("File Week\t%3d\nActual Week\t%3d\n\n", r.week % kWeeksPerRollover, r.week);
}

namespace {

// The record and its prompt, and the key that answers it. After a stop and
// continue or a resize the screen is cleared and both are drawn again.
int show_record(const AlmanacTable& table, int slot) {
  for (;;) {
    print_almanac_record(table, slot);
    discard_waiting_keys();
    stdout_write("ESC for Menu, any key for next Satellite\r");
    const int key = read_key_or_redraw();
    if (key != kKeyRedraw) return key;
    console_clear_screen();
  }
}

}  // namespace

void almanac_listing(const AlmanacTable& table) {
  console_clear_screen();
  for (int slot = 0; slot < table.count; ++slot) {
    const int key = show_record(table, slot);
    console_clear_to_eol();
    if (key == kKeyEscape) return;
  }
}
