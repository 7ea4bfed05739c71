// flock on the descriptor of an appended file, with the wait made
// interruptible: the signal handlers are installed without SA_RESTART, so a
// terminating signal ends a blocked flock with EINTR and check_signals acts
// on it.
#include "platform/file_lock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/process.h"

bool lock_text_file(TextFile* file, void (*on_wait)(void* context), void* context) {
  if (file == nullptr || file->stream == nullptr) return false;
  const int fd = fileno(file->stream);
  check_signals();
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  if (on_wait != nullptr) on_wait(context);
  for (;;) {
    check_signals();
    if (flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void unlock_text_file(TextFile* file) {
  if (file == nullptr || file->stream == nullptr) return;
  flock(fileno(file->stream), LOCK_UN);
}

int64_t text_file_size(TextFile* file) {
  if (file == nullptr || file->stream == nullptr) return -1;
  struct stat info {};
  if (fstat(fileno(file->stream), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}
