// An MPEG transport stream as HD camcorders record it (AVCHD .MTS/.M2TS, TOD):
// packets of 188 bytes, or of 192 with a 4-byte arrival-time prefix; the
// program association table leads to the program map table, which names the
// video stream; that stream's PES payloads are reassembled across packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vidmend {

enum class VideoCoding { Unknown, H264, Mpeg2 };

// "H.264", "MPEG-2 video" or "unknown".
const char* CodingName(VideoCoding coding);

struct PacketLayout {
  std::size_t packetSize = 188;  // 188, or 192
  std::size_t syncOffset = 0;    // 0, or 4 behind the arrival-time prefix
};

// The layout of a stream from its first bytes: the sync byte 0x47 at offset
// 0 or 4, confirmed over several packets. Empty where they are no transport
// stream.
std::optional<PacketLayout> FindPacketLayout(std::span<const std::uint8_t> head);

}  // namespace vidmend
