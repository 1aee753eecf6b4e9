#include "standard_streams.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vidmend {

#ifdef _WIN32
// The Windows host opens files by handle, never by C runtime descriptor, so a
// closed standard descriptor cannot be taken by a file there.
void OpenClosedStandardStreams() {}
#else
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself: every lower one is open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
}
#endif

}  // namespace vidmend
