// Helpers for the reader tests: run a reader on text, keep what it gave back
// and the notes it wrote.
#pragma once
#include <string>

#include "input/failure.h"
#include "platform/scripted.h"
#include "platform/text_file.h"

struct ReaderRun {
  Failure failure;     // what the reader gave back
  std::string output;  // its notes on the scripted console: '\a' is the bell
};

// Runs `read` (TextFile* -> Failure) on a memory file holding `text`, with
// the scripted platform reset.
template <typename Reader>
ReaderRun run_reader(const std::string& text, Reader read) {
  scripted_reset();
  ReaderRun run;
  TextFile* file = open_memory_file(text.data(), text.size());
  run.failure = read(file);
  close_text_file(file);
  run.output = scripted_take_output();
  return run;
}
