// Standard input, output and error held open, for the interactive program
// and the commands alike.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"

// A closed standard stream would hand its number to the next file opened:
// the signal pipe would become the keyboard, or a report file the screen.
void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}
