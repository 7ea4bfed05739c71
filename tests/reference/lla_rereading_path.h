// The reference for menu key 8's run: the per-satellite re-reading path the
// program used before it read sp3.txt once for every satellite. Each
// satellite opens sp3.txt afresh and reads it from its first line with the
// character-at-a-time line reader and the strtol/strtod field parsing of
// that time, until its scan ends.
//
// This is the one copy of that path, kept for the tests that compare it with
// the program's one pass (the same screen, the same SUMM_LLA.CSV, byte for
// byte). It stands for that way of reading, not for the rules of that time:
// it takes the program's rules on which epochs count and which lines are
// skipped, and shares with the program only what both compute alike: the
// orbit and the conversions with their messages, the judging of an epoch
// (a real date, not a repeat) and the file's notes on its epoch lines, a
// satellite's count of skipped epochs and its warning, the statistics, the
// report file's rows and its lock. It reads numbers as the C locale has them.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/failure.h"
#include "common/notes.h"
#include "input/session.h"
#include "sp3/lla_summary.h"

namespace reference {

// The line reader of that path: a FILE* read a character at a time.
struct LineFile {
  std::FILE* stream = nullptr;
  bool ended = false;
  size_t length = 0;  // of the last piece read
};
LineFile open_line_file(const char* name);
void close_line_file(LineFile* file);
// A line piece into `buffer`: at most limit - 1 characters up to and
// including the line feed, carriage returns dropped, a Ctrl-Z or a read
// error ending the file (its length in file->length); false at its end.
bool read_line(LineFile* file, char* buffer, int limit);

// summarise_almanac by the re-reading path: the hook's stop test comes
// before each satellite.
LlaSummaryResult summarise_almanac_rereading(const AlmanacTable& table, const LlaRunHooks& hooks,
                                             const NoteSink& notes);
// Menu key 8's screen around it, drawn as run_lla_summary draws its own.
Failure run_lla_summary_rereading(const Session& session);

}  // namespace reference
