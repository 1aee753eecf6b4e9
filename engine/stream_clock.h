// The camera's clock read from a recording's own first bytes, through the
// host: at most kClockPrefixBytes, and no more once the reader has learned
// all it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "formats/camera_clock.h"
#include "host.h"

namespace vidmend {

struct StreamClock {
  CameraClock clock;  // its problem says why there is none
  // True where the first bytes are a transport stream: only there is a
  // missing clock worth a word.
  bool transportStream = false;
  std::uint64_t bytesRead = 0;
};

// Reads the next piece of a file into buffer: false on a failure, count 0
// at its end.
using ReadPiece = std::function<bool(std::uint8_t* buffer, std::size_t capacity,
                                     std::size_t& count)>;

// Feeds the pieces that read delivers to a CameraClockReader until it is done,
// the file ends or kClockPrefixBytes were read. A failed read is no clock,
// with the problem "cannot be read".
StreamClock FindStreamClock(const ReadPiece& read);

// True for the name of an AVCHD recording (.MTS, .M2TS, any case), whose
// camera writes its clock into the stream.
bool IsAvchdName(const std::string& name);

// The same for the file at path, opened through files for this alone.
StreamClock ReadStreamClock(FileHost& files, const std::string& path);

}  // namespace vidmend
