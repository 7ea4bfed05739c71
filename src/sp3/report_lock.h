// The lock a comparison run holds on its report file (SUMM_LLA.CSV,
// DIFF_XYZ.CSV) from its first line to its last, so that runs at the same
// time in one folder each keep their block whole.
#pragma once

#include "common/notes.h"
#include "platform/file_lock.h"

class ReportBlockLock {
 public:
  // For the report file `name` (which must outlive the lock); the wait is
  // said on `notes`.
  ReportBlockLock(const char* name, const NoteSink& notes) : name_(name), notes_(notes) {}
  ~ReportBlockLock() { release(); }
  ReportBlockLock(const ReportBlockLock&) = delete;
  ReportBlockLock& operator=(const ReportBlockLock&) = delete;

  // Takes the exclusive advisory lock unless this run holds it already,
  // creating the file when absent: call it just before the first line is
  // written. While another run holds it, says once on `notes` that the file
  // is in use ("SUMM_LLA.CSV is in use by another run; waiting...") and
  // waits; a terminating signal ends the program there as at every wait.
  // A file that cannot be locked is written without the lock.
  void take();
  // Gives the lock back, if taken.
  void release();

 private:
  const char* name_;
  const NoteSink& notes_;
  bool taken_ = false;
  ReportLock lock_ = kNoReportLock;
};
