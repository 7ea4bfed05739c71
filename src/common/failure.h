// What a reader or a report gives back when it cannot go on: which of the
// program's ways of stopping applies, the file concerned and the message text
// exactly as the interactive screens show it. The caller decides what it
// means: the shell shows the screen and ends the program, a test checks it.
#pragma once
#include <string>
#include <utility>

enum class FailureKind {
  none,
  fatal_error,        // an input that cannot be used: the fatal-error screen, exit code 1
  corrupted_almanac,  // an almanac keyword without its ':': the red message, exit code 1
  report_file,        // a report file that cannot be opened or written: bell, message, exit code 1
};

struct [[nodiscard]] Failure {
  FailureKind kind = FailureKind::none;
  // "ALMANAC.TXT", "SITE.TXT", "sp3.txt", "SUMM_LLA.CSV", "DIFF_XYZ.CSV" or
  // "PLAN.CSV"; empty for none.
  std::string file;
  // The text as the screen shows it, its line breaks included ("\r\n...\r\n").
  std::string message;
};

inline bool failed(const Failure& failure) { return failure.kind != FailureKind::none; }

inline Failure make_failure(FailureKind kind, const char* file, std::string message) {
  return Failure{kind, file, std::move(message)};
}

// A report file (SUMM_LLA.CSV, DIFF_XYZ.CSV, PLAN.CSV) that could not be
// opened, or written or closed: report_file, with the message the shell shows
// after the bell, "\nCould not open FILE, aborting program" or the same with
// "write". Rows already written stay.
inline Failure report_open_failure(const char* file) {
  return make_failure(FailureKind::report_file, file,
                      std::string("\nCould not open ") + file + ", aborting program");
}
inline Failure report_write_failure(const char* file) {
  return make_failure(FailureKind::report_file, file,
                      std::string("\nCould not write ") + file + ", aborting program");
}
