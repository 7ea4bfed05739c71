// Report-file locks with flock(2): advisory, whole-file, released on close.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"

ReportLock lock_report_file(const char* path, const std::function<void()>& on_wait) {
  int fd = -1;
  do {
    check_signals();
    fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoReportLock;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  if (errno != EWOULDBLOCK) {
    ::close(fd);
    return kNoReportLock;
  }
  if (on_wait) on_wait();
  for (;;) {
    // A terminating signal interrupts the wait (its handler is installed
    // without SA_RESTART) and ends the program here.
    check_signals();
    if (::flock(fd, LOCK_EX) == 0) return fd;
    if (errno != EINTR) {
      ::close(fd);
      return kNoReportLock;
    }
  }
}

void unlock_report_file(ReportLock lock) {
  if (lock == kNoReportLock) return;
  ::flock(lock, LOCK_UN);
  ::close(lock);
}

int64_t report_file_size(const char* path) {
  struct stat info {};
  if (::stat(path, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}
