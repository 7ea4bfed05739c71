// A comparison run's lock on its report file.
#include "sp3/report_lock.h"

void ReportBlockLock::take() {
  if (taken_) return;
  taken_ = true;
  lock_ = lock_report_file(name_, [this] {
    note_stdout_printf(notes_, "\n%s is in use by another run; waiting...\n", name_);
  });
}

void ReportBlockLock::release() {
  if (!taken_) return;
  taken_ = false;
  unlock_report_file(lock_);
  lock_ = kNoReportLock;
}
