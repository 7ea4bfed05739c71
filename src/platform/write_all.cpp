// A whole buffer to a file descriptor.
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "platform/process.h"

bool write_all_to(int fd, const char* data, size_t length) {
  while (length > 0) {
    check_signals();
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The result and errno are captured before check_signals runs, so the caller sees the
      // write's own error; a write of 0 bytes sets none, hence EIO.
      const int saved_errno = n < 0 ? errno : EIO;
      check_signals();
      errno = saved_errno;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}
