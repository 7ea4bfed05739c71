// Helpers for the reader tests: run a reader on text and catch how the program ended.
#pragma once
#include <string>

#include "platform/scripted.h"
#include "platform/text_file.h"

struct ReaderRun {
  bool ended = false;  // the program ended inside the reader
  int exit_code = 0;
  std::string output;  // console and standard output, '\a' bell, '\f' cleared screen
};

// Runs `read` on a memory file holding `text`, with the scripted platform reset.
template <typename Reader>
ReaderRun run_reader(const std::string& text, Reader read) {
  scripted_reset();
  ReaderRun run;
  TextFile* file = open_memory_file(text.data(), text.size());
  try {
    read(file);
  } catch (const ProgramExit& exit) {
    run.ended = true;
    run.exit_code = exit.code;
  }
  close_all_files();
  run.output = scripted_take_output();
  return run;
}

// The screen fatal_error leaves for a message.
inline std::string fatal_screen(const std::string& message) {
  return "\f\a\r\n\r\nFatal Error Detected\r\n\r\n" + message + "\n\r\nPress any Key to Quit\r\n";
}
