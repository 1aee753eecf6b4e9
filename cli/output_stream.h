// Standard output or error of vidmend-cli: every write checked.
#pragma once

#include <string>

#include "host.h"

namespace vidmend::cli {

class OutputStream {
 public:
  enum class State {
    Good,
    ReaderGone,  // a pipe whose reader has gone: the program ends quietly
    Failed,      // any other failure (a full disk, say): error() says why
  };

  explicit OutputStream(int fd) : fd_(fd) {}

  // Writes all of text. After a failure nothing more is written. A write cut
  // short by a request to stop is dropped, so a stalled reader cannot hold the
  // program.
  void Write(const std::string& text);

  State state() const { return state_; }
  int fd() const { return fd_; }
  ErrorCode error() const { return error_; }

 private:
  int fd_;
  State state_ = State::Good;
  ErrorCode error_ = 0;
};

}  // namespace vidmend::cli
