// Menu key 8 run on the scripted platform from an absent SUMM_LLA.CSV, with
// what it showed and wrote: how the one-pass tests and the differential fuzz
// target run the program's path and the reference re-reading path.
#pragma once
#include <cstdio>
#include <string>

#include "common/failure.h"
#include "support/scripted_platform.h"
#include "support/whole_files.h"

struct KeyEightRun {
  Failure failure;
  std::string screen;  // the scripted console: '\a' the bell, '\f' a cleared screen
  std::string report;  // SUMM_LLA.CSV after the run, from an absent file
};

// Runs `run` (() -> Failure) in the current folder, with one key typed a
// second after it starts: not waiting during the run, read by its closing prompt.
template <typename Run>
KeyEightRun run_key_eight(Run run) {
  std::remove("SUMM_LLA.CSV");
  scripted_reset();
  scripted_push_key('x', 1);
  KeyEightRun result;
  result.failure = run();
  result.screen = scripted_take_output();
  result.report = read_text("SUMM_LLA.CSV");
  return result;
}
