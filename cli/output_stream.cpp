#include "output_stream.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include "stop_signals.h"

namespace vidmend::cli {
namespace {

long WriteSome(int fd, const char* data, std::size_t count) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(count));
#else
  return ::write(fd, data, count);
#endif
}

// Waits until fd takes more, where it was left non-blocking by whoever shares
// it (a terminal, say): a full buffer there is no failure.
void WaitUntilWritable(int fd) {
#ifdef _WIN32
  (void)fd;
#else
  pollfd output{fd, POLLOUT, 0};
  ::poll(&output, 1, 100);
#endif
}

}  // namespace

void OutputStream::Write(const std::string& text) {
  std::size_t done = 0;
  while (state_ == State::Good && done < text.size()) {
    const long n = WriteSome(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      const bool interrupted = errno == EINTR;
      if (StopSignal() != 0) return;
      if (!interrupted) WaitUntilWritable(fd_);
    } else if (n < 0 && errno == EPIPE) {
      state_ = State::ReaderGone;
    } else {
      state_ = State::Failed;
      error_ = n < 0 ? static_cast<ErrorCode>(errno) : ENOSPC;
    }
  }
}

}  // namespace vidmend::cli
