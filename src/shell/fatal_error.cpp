// The fatal-error screen and the other two ways an input or a report file
// ends the program, each with exit code 1.
#include "shell/fatal_error.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_file.h"

namespace {

// A keyword without its ':': the red message, no screen and no key wait.
[[noreturn]] void corrupted_almanac(const char* message) {
  console_set_colour(kColourRed);
  console_bell();
  console_write(message);
  close_all_files();
  console_set_colour(kColourWhite);
  end_program(1);
}

// A report file that cannot be opened or written: rows already written stay.
[[noreturn]] void report_file_failed(const char* message) {
  console_bell();
  stdout_write(message);
  end_program(1);
}

}  // namespace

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

void end_with_failure(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::corrupted_almanac: corrupted_almanac(failure.message.c_str());
    case FailureKind::report_file: report_file_failed(failure.message.c_str());
    case FailureKind::fatal_error:
    case FailureKind::none: break;
  }
  fatal_error(failure.message.c_str());
}
