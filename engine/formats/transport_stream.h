// An MPEG transport stream as HD camcorders record it (AVCHD .MTS/.M2TS, TOD):
// packets of 188 bytes, or of 192 with a 4-byte arrival-time prefix; the
// program association table leads to the program map table, which names the
// video stream; that stream's PES payloads are reassembled across packets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace vidmend {

enum class VideoCoding { Unknown, H264, Mpeg2 };

// "H.264", "MPEG-2 video" or "unknown".
const char* CodingName(VideoCoding coding);

struct PacketLayout {
  std::size_t packetSize = 188;  // 188, or 192
  std::size_t syncOffset = 0;    // 0, or 4 behind the arrival-time prefix
};

// How many packets confirm a layout, and the bytes that hold them.
inline constexpr std::size_t kLayoutPackets = 5;
inline constexpr std::size_t kLayoutBytes = kLayoutPackets * 192;

// The layout of a stream from its first bytes: the sync byte 0x47 at offset
// 0 or 4, confirmed over several packets (kLayoutPackets, or every whole one
// of a shorter head, at least two). Empty where they are no transport stream.
std::optional<PacketLayout> FindPacketLayout(std::span<const std::uint8_t> head);

// Reads a transport stream fed in order in pieces of any size: finds its
// layout, follows the program association table to the first program's map
// and that to its video stream, and hands on the payload of the video
// stream's PES packets, their headers taken off, in order. Its memory does
// not grow with the stream.
class TransportStreamReader {
 public:
  // Receives the next bytes of the video's elementary stream.
  using VideoSink = std::function<void(std::span<const std::uint8_t> bytes)>;

  explicit TransportStreamReader(VideoSink sink);

  // True once nothing more is to be learned: the bytes are no transport
  // stream, or its program holds no H.264 or MPEG-2 video. Bytes fed after
  // that are not looked at.
  bool Feed(std::span<const std::uint8_t> bytes);

  // Empty until kLayoutBytes were fed (a shorter stream is not read), and
  // where they are no transport stream.
  std::optional<PacketLayout> Layout() const { return layout_; }
  VideoCoding Coding() const { return coding_; }
  // Why nothing more is to be learned: "no transport stream", "no H.264 or
  // MPEG-2 video in the program"; empty while the stream is being read.
  const std::string& Problem() const { return problem_; }
  std::uint64_t BytesFed() const { return fed_; }
  // Packets whose sync byte was missing, after which the reader looked for
  // the next one.
  std::uint64_t LostSyncCount() const { return lostSync_; }

 private:
  enum class Table : std::uint8_t { Association, ProgramMap, None };
  static constexpr std::size_t kMaxSection = 1024;  // as the standard bounds PSI sections
  static constexpr std::size_t kPesFixedHeader = 9;

  void ReadHead(std::span<const std::uint8_t>& bytes);
  void ReadPacket(const std::uint8_t* packet);
  void ReadSectionBytes(std::span<const std::uint8_t> payload, bool unitStart);
  void ReadSection();
  void ReadAssociation(std::span<const std::uint8_t> section);
  void ReadProgramMap(std::span<const std::uint8_t> section);
  void ReadPes(std::span<const std::uint8_t> payload, bool unitStart);
  void Stop(std::string problem);
  void Resync();

  VideoSink sink_;
  std::optional<PacketLayout> layout_;
  VideoCoding coding_ = VideoCoding::Unknown;
  std::string problem_;
  bool done_ = false;
  bool synced_ = true;
  std::uint64_t fed_ = 0;
  std::uint64_t lostSync_ = 0;

  // The first bytes, kept until they tell the layout.
  std::array<std::uint8_t, kLayoutBytes> head_{};
  std::size_t headCount_ = 0;
  // A packet split between pieces fed.
  std::array<std::uint8_t, 192> packet_{};
  std::size_t packetCount_ = 0;

  // The table awaited next and the PID it comes in; then the video's PID.
  Table table_ = Table::Association;
  std::uint16_t tablePid_ = 0;  // the association table's own
  std::array<std::uint8_t, kMaxSection + 3> section_{};
  std::size_t sectionCount_ = 0;
  bool inSection_ = false;
  std::uint16_t videoPid_ = 0;
  bool haveVideoPid_ = false;
  int videoCounter_ = -1;  // the continuity counter of the video's last packet

  // The video PES packet being read: its fixed header is collected, the rest
  // of its header skipped, then its payload handed on.
  std::array<std::uint8_t, kPesFixedHeader> pesHeader_{};
  std::size_t pesHeaderCount_ = 0;
  std::size_t pesSkip_ = 0;
  bool inPes_ = false;
  bool pesBounded_ = false;         // a PES_packet_length was given
  std::size_t pesPayloadLeft_ = 0;  // of a bounded packet
};

}  // namespace vidmend
