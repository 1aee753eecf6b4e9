/*
 * Reads the camera clock from a recording's first bytes. FindStreamClock pulls pieces from any
 * reader, judges from the first piece whether the bytes are a transport stream, and stops when the
 * clock reader is done, the file ends or the prefix limit is reached. ReadStreamClock runs it over
 * one file opened through the host.
 */
#include "stream_clock.h"

#include <algorithm>
#include <vector>

#include "name_parts.h"
#include "vidmend.h"

namespace vidmend {
namespace {

// Enough for the first access units of most recordings in one read.
constexpr std::size_t kPieceBytes = 256 * 1024;

}  // namespace

StreamClock FindStreamClock(const ReadPiece& read) {
  StreamClock found;
  CameraClockReader reader;
  std::vector<std::uint8_t> piece(kPieceBytes);
  bool first = true;
  while (found.bytesRead < kClockPrefixBytes) {
    // The last piece is cut short so that the total never passes kClockPrefixBytes.
    const std::size_t wanted =
        std::min<std::uint64_t>(piece.size(), kClockPrefixBytes - found.bytesRead);
    std::size_t count = 0;
    if (!read(piece.data(), wanted, count)) {
      found.clock = CameraClock{};
      found.clock.problem = "cannot be read";
      return found;
    }
    if (count == 0) break;
    // Only the first piece read is given to FindPacketLayout.
    if (first) found.transportStream = FindPacketLayout({piece.data(), count}).has_value();
    first = false;
    found.bytesRead += count;
    if (reader.Feed({piece.data(), count})) break;
  }
  found.clock = reader.Result();
  // With no bytes read, as for an empty file, the reader's own problem stays; bytes that are not a
  // transport stream replace it.
  if (!found.transportStream && found.bytesRead > 0) found.clock.problem = "not a transport stream";
  return found;
}

bool IsAvchdName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = LowerCase(name.substr(dot + 1));
  return extension == "mts" || extension == "m2ts";
}

StreamClock ReadStreamClock(FileHost& files, const std::string& path) {
  const FileHandle file = files.OpenSource(path);
  if (file == kInvalidHandle) {
    StreamClock unread;
    unread.clock.problem = "cannot be read";
    return unread;
  }
  const StreamClock found = FindStreamClock(
      [&](std::uint8_t* buffer, std::size_t capacity, std::size_t& count) {
        return files.Read(file, buffer, capacity, count);
      });
  files.CloseFile(file);
  return found;
}

}  // namespace vidmend
