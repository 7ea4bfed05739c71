// The fatal-error screen: heading, message, every file closed, one key, exit 1.
#include "shell/fatal_error.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_file.h"

void fatal_error(const char* message) {
  console_clear_screen();
  console_bell();
  console_set_colour(kColourYellow);
  console_write("\r\n\r\nFatal Error Detected\r\n\r\n");
  console_set_colour(kColourRed);
  console_printf("%s\n", message);
  console_set_colour(kColourWhite);
  close_all_files();
  discard_waiting_keys();
  console_write("\r\nPress any Key to Quit\r\n");
  read_key();
  end_program(1);
}
