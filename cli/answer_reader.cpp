#include "answer_reader.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace vidmend::cli {
namespace {

constexpr int kStopCheckMilliseconds = 100;

long ReadSome(int fd, char* buffer, unsigned capacity) {
#ifdef _WIN32
  return _read(fd, buffer, capacity);
#else
  return ::read(fd, buffer, capacity);
#endif
}

}  // namespace

std::optional<char> AnswerReader::NextAnswer() {
  std::optional<char> first;
  for (;;) {
    while (next_ < buffer_.size()) {
      const char c = buffer_[next_++];
      if (!first) first = c;
      if (c == '\n') return first;
    }
    // A last line without its line break still counts.
    if (ended_) return first;
    if (!WaitForInput()) return std::nullopt;
    char chunk[4096];
    const long n = ReadSome(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;  // the end, or input that cannot be read: no more answers
    } else {
      buffer_.assign(chunk, static_cast<std::size_t>(n));
      next_ = 0;
    }
  }
}

#ifdef _WIN32
bool AnswerReader::WaitForInput() { return !stopRequested_(); }
#else
// A signal that comes just before a blocking read would not end it: the wait
// looks at the stop request every so often instead.
bool AnswerReader::WaitForInput() {
  for (;;) {
    if (stopRequested_()) return false;
    pollfd input{fd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, kStopCheckMilliseconds);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
}
#endif

}  // namespace vidmend::cli
