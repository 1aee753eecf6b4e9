// A file read a chunk at a time with its 2048-byte blocks mended: what a copy
// is written from, and what a file at a copy's name is compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/ratio_mending.h"
#include "host.h"

namespace vidmend {

// What is told where an aspect was asked for but the recording is a transport
// stream, whose bytes are left as they are.
inline constexpr const char* kAspectNotForTransportStream =
    "aspect left as it is: it does not apply to a transport stream";

// Fills the chunk from source up to its end or the end of the file, so that
// its blocks begin at file offsets that are multiples of the block size.
bool FillChunk(FileHost& files, FileHandle source, std::vector<std::uint8_t>& chunk,
               std::size_t& filled);

// The mending of one file's chunks, in order from its first byte: each block
// corrected at its fixed places, then, where an aspect is given, each
// sequence header set to it, but those whose aspect the correction owns.
class ChunkMender {
 public:
  explicit ChunkMender(std::optional<DisplayAspect> aspect = std::nullopt) {
    if (aspect) aspect_.emplace(*aspect);
  }

  // Mends the next size bytes of the file, at data, counting the
  // corrections in report.
  void Mend(std::uint8_t* data, std::size_t size, FileReport& report);

  // What became of the aspect: "aspect 4:3->16:9 in 37 headers"; empty
  // where it was not looked at or there is nothing to say.
  std::string AspectNote() const {
    return aspect_ && !transportStream_ ? aspect_->Summary() : std::string();
  }
  // The sequence headers whose aspect was set.
  std::uint64_t AspectHeadersSet() const {
    return aspect_ && !transportStream_ ? aspect_->Counts().mended : 0;
  }

  // True where the file's first chunk is a transport stream (AVCHD, TOD): its
  // bytes are passed on as they are, no mending being known for them.
  bool TransportStream() const { return transportStream_; }

 private:
  std::uint64_t offset_ = 0;  // of the next chunk in the file
  bool transportStream_ = false;
  std::optional<AspectMending> aspect_;
  std::vector<std::uint64_t> setByCorrection_;  // of the chunk being mended
};

}  // namespace vidmend
