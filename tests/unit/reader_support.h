// Helpers for the reader tests: run a reader on text, keep what it gave back
// and the notes it wrote; load a YUMA file as the program does.
#pragma once
#include <string>

#include "input/almanac.h"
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

// Loads the YUMA file at `path` into almanac_table with the program's reader,
// the almanac's weeks resolved with the clock year `year`; its notes are
// taken off the scripted console. What the reader gave back, or a failure
// naming the path when it cannot be opened.
inline Failure load_almanac_from(const std::string& path, int16_t year) {
  TextFile* file = open_text_file(path.c_str(), "r");
  if (file == nullptr) return make_failure(FailureKind::fatal_error, path.c_str(), "cannot open");
  const Failure failure = read_almanac(file, year);
  close_text_file(file);
  scripted_take_output();
  return failure;
}
