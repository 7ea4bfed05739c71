// Writing a whole buffer to a file descriptor, however often a signal cuts
// the write short.
#pragma once
#include <cstddef>

// Writes all `length` bytes of `data` to `fd`, retrying after EINTR. A
// terminating signal that came meanwhile ends the program first
// (check_signals), so output that nobody reads never holds a signal off.
// False when a write failed, with errno set (EIO when none was).
bool write_all_to(int fd, const char* data, size_t length);
