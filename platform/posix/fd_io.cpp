/*
 * Wraps read(), pread() and write() so that EINTR repeats the call, unless StopFlag() reports a
 * stop; EINTR is then returned like any other error.
 */
#include "fd_io.h"

#include <unistd.h>

#include <cerrno>

#include "temp_registry.h"

namespace vidmend {
namespace {

// An interrupted call is made again, unless the signal asked the run to stop.
bool StartAgain(int error) { return error == EINTR && StopFlag() == 0; }

}  // namespace

int ReadOnce(int fd, void* buffer, std::size_t capacity, std::size_t& count) {
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n >= 0) {
      // A count of 0 means end of file, not an error.
      count = static_cast<std::size_t>(n);
      return 0;
    }
    if (!StartAgain(errno)) return errno;
  }
}

int ReadOnceAt(int fd, std::uint64_t offset, void* buffer, std::size_t capacity,
               std::size_t& count) {
  for (;;) {
    const ssize_t n = pread(fd, buffer, capacity, static_cast<off_t>(offset));
    if (n >= 0) {
      count = static_cast<std::size_t>(n);
      return 0;
    }
    if (!StartAgain(errno)) return errno;
  }
}

int WriteAll(int fd, const void* data, std::size_t count, WriteCall write) {
  auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (StartAgain(errno)) continue;
      return errno;
    }
    // A write that takes no bytes would loop forever, so it ends the call as ENOSPC.
    if (n == 0) return ENOSPC;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace vidmend
