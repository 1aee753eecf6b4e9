// Sidecar files as a camcorder writes them, built from their fields, for the
// tests of the sidecar reader and of the copy of card recordings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vidmend::testing {

struct SidecarFields {
  std::uint32_t size = 256;  // the file's length, and its size field unless sizeField says
  std::int64_t sizeField = -1;  // -1: the same as size
  int year = 2009, month = 6, day = 27, hour = 9, minute = 33;
  std::uint32_t milliseconds = 50'000;
  std::uint32_t durationMs = 61'500;
  std::uint8_t videoFormat = 0x54;  // PAL, 16:9
  std::uint16_t audioCodec = 0x00C1;
};

inline std::vector<std::uint8_t> SidecarBytes(const SidecarFields& f) {
  std::vector<std::uint8_t> bytes(f.size, 0);
  const auto put = [&bytes](std::size_t at, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0 && at < bytes.size(); --i, ++at) {
      bytes[at] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  };
  put(0x00, 'V' << 8 | '6', 2);
  put(0x02, f.sizeField < 0 ? f.size : static_cast<std::uint64_t>(f.sizeField), 4);
  put(0x06, static_cast<std::uint64_t>(f.year), 2);
  put(0x08, static_cast<std::uint64_t>(f.month), 1);
  put(0x09, static_cast<std::uint64_t>(f.day), 1);
  put(0x0A, static_cast<std::uint64_t>(f.hour), 1);
  put(0x0B, static_cast<std::uint64_t>(f.minute), 1);
  put(0x0C, f.milliseconds, 2);
  put(0x0E, f.durationMs, 4);
  put(0x80, f.videoFormat, 1);
  put(0x84, f.audioCodec, 2);
  return bytes;
}

}  // namespace vidmend::testing
