// The source of one copy as the copy reads it: one file, or the parts of a
// shot that the camera split across files, read one after the other as one
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace vidmend {

class SourceParts {
 public:
  explicit SourceParts(FileHost& files) : files_(files) {}
  SourceParts(const SourceParts&) = delete;
  SourceParts& operator=(const SourceParts&) = delete;
  ~SourceParts() { Close(); }

  // Opens every part of folder in order; false where one cannot be opened or
  // is no longer the file found as its entry (the others are closed again).
  bool OpenFound(const std::string& folder, const std::vector<FindEntry>& parts);
  // Takes an open file as the next part; name is what a question calls it.
  void Add(FileHandle file, const std::string& name);
  void Close();

  // Fills the chunk from the parts up to its end or the end of the last
  // part, so that one part's end is never the stream's.
  bool Fill(std::vector<std::uint8_t>& chunk, std::size_t& filled);
  // Moves every part back to its first byte and the stream to the first part.
  bool Rewind();

  FileHandle First() const { return parts_.empty() ? kInvalidHandle : parts_.front().file; }
  // The part being read when the last Fill or Rewind failed.
  const std::string& PartName() const { return parts_[current_].name; }
  // The sum of the parts' sizes, where the host can tell every one.
  std::optional<std::uint64_t> Size() const;

 private:
  struct Part {
    FileHandle file;
    std::string name;
  };
  FileHost& files_;
  std::vector<Part> parts_;
  std::size_t current_ = 0;
};

}  // namespace vidmend
