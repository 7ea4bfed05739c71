// The spreadsheet note of the report screens.
#include "screens/spreadsheet_note.h"

#include "platform/console.h"

void write_spreadsheet_note() {
  stdout_write("\n\nThis file uses \"commas\" as field separators, and so it can be");
  stdout_write("\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n");
}
