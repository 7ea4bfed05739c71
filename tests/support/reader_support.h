// Helpers for the reader tests: run a reader on text, keep what it gave back
// and the notes it wrote; load a YUMA file as the program does.
#pragma once
#include <string>

#include "common/failure.h"
#include "common/notes.h"
#include "input/almanac.h"
#include "input/site.h"
#include "support/scripted_platform.h"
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

// The almanac reader on a memory file holding `text`, its weeks resolved
// with `year`, its notes on the scripted console: what it read and showed.
struct AlmanacRun {
  AlmanacReading reading;
  std::string output;  // its notes on the scripted console: '\a' is the bell
};
inline AlmanacRun read_almanac_text(const std::string& text, int16_t year = 2025) {
  AlmanacRun run;
  const ReaderRun notes = run_reader(text, [&](TextFile* file) {
    run.reading = read_almanac(file, year, console_note_sink());
    return run.reading.failure;
  });
  run.output = notes.output;
  return run;
}

// The site reader on a memory file holding `text`.
inline SiteReading read_site_text(const std::string& text) {
  scripted_reset();
  TextFile* file = open_memory_file(text.data(), text.size());
  SiteReading reading = read_site_stream(file);
  close_text_file(file);
  return reading;
}

// Reads the YUMA file at `path` with the program's reader, the almanac's
// weeks resolved with the clock year `year`; its notes are taken off the
// scripted console. What the reader gave back, or a failure naming the path
// when it cannot be opened.
inline AlmanacReading load_almanac_from(const std::string& path, int16_t year) {
  TextFile* file = open_text_file(path.c_str(), "r");
  if (file == nullptr) {
    AlmanacReading reading;
    reading.failure = make_failure(FailureKind::fatal_error, path.c_str(), "cannot open");
    return reading;
  }
  AlmanacReading reading = read_almanac(file, year, console_note_sink());
  close_text_file(file);
  scripted_take_output();
  return reading;
}
