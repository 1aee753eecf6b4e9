// The user's answers to questions: whole lines from standard input.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vidmend::cli {

class AnswerReader {
 public:
  // Reads from descriptor fd; stopRequested ends a wait for input.
  AnswerReader(int fd, std::function<bool()> stopRequested)
      : fd_(fd), stopRequested_(std::move(stopRequested)) {}

  // The first character of the next line ('\n' for an empty one), the line
  // read to its end however long it is. Empty at the end of the input, or once
  // a stop is requested.
  std::optional<char> NextAnswer();

 private:
  // True once input can be read without waiting; false on a stop request.
  bool WaitForInput();

  int fd_;
  std::function<bool()> stopRequested_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace vidmend::cli
