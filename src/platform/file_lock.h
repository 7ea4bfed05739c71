// Exclusive advisory locks (flock) on report files, so that runs at the same
// time in one folder keep each run's block of lines whole.
#pragma once
#include <cstdint>
#include <functional>

// A lock held on a report file; -1 for none.
using ReportLock = int;
inline constexpr ReportLock kNoReportLock = -1;

// Opens the file at `path` for appending (creating it when absent) and takes
// an exclusive advisory lock on it, waiting while another process holds one;
// `on_wait` is called once, before the first wait, to say so. A terminating
// signal while waiting ends the program as at every other wait. The lock is
// held until unlock_report_file; the file's own writes may open and close it
// meanwhile. kNoReportLock when the file cannot be opened or locked (a file
// system without locks): the caller then writes as it would without one.
ReportLock lock_report_file(const char* path, const std::function<void()>& on_wait);
// Gives the lock back; nothing for kNoReportLock.
void unlock_report_file(ReportLock lock);

// The size in bytes of the file at `path` as it is now (under the lock: with
// every other run's blocks); -1 when it cannot be told.
int64_t report_file_size(const char* path);
