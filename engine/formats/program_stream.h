// A streaming reader of MPEG program streams (MPEG-2 and MPEG-1 packs) that
// finds the sequence header of every video stream, fed one buffer at a time.
// It follows the packs, system headers and PES packets by their lengths,
// skips every stream but video without looking into it, and looks into the
// video only for sequence headers: a header split across PES packets, packs
// or buffers is found as well as a whole one. Its memory does not grow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vidmend {

// Where a sequence header lies and what it announces.
struct SequenceHeaderAt {
  // The file offset of the byte holding aspect_ratio_information (high
  // nibble) and frame_rate_code (low nibble), and its value as fed.
  std::uint64_t aspectOffset = 0;
  std::uint8_t aspectByte = 0;
  std::uint16_t width = 0;   // horizontal_size_value
  std::uint16_t height = 0;  // vertical_size_value
  std::uint8_t streamId = 0;  // 0xE0 to 0xEF
  bool mpeg1System = false;   // carried in MPEG-1 packs
};

class SequenceHeaderSink {
 public:
  virtual ~SequenceHeaderSink() = default;
  // Called as soon as the aspect byte of a header has been fed, so that the
  // byte lies in the buffer being fed.
  virtual void SequenceHeaderFound(const SequenceHeaderAt& header) = 0;
};

class ProgramStreamReader {
 public:
  // Reads the bytes of data, which begin at the file offset offset. Buffers
  // are to follow each other without a gap; where offset is not where the
  // last ended, the reader starts afresh there, looking for a pack.
  void Feed(std::uint64_t offset, std::span<const std::uint8_t> data, SequenceHeaderSink& sink);

  // The file offset of the first pack header met; -1 while there is none.
  std::int64_t FirstPackOffset() const { return firstPack_; }
  std::uint64_t PackCount() const { return packs_; }
  // How often the stream held something other than a start code where one
  // was due, and a pack was looked for from there.
  std::uint64_t LostSyncCount() const { return lostSync_; }

 private:
  enum class State : std::uint8_t {
    FindPack,         // looking for a pack start code
    StartCode,        // collecting the start code that is due next
    PackHeader,       // collecting the fields of a pack header
    PacketLength,     // collecting the length of a PES packet or system header
    VideoPesHeader,   // deciding the kind of a video PES header by its first byte
    Mpeg2PesHeader,   // collecting its three fixed bytes
    Mpeg1PesHeader,   // reading its stuffing, buffer size and time stamps
    Skip,             // passing over skip_ bytes, then going to afterSkip_
    VideoPayload,     // scanning packetLeft_ bytes of video
  };

  // A video elementary stream between its PES packets.
  struct VideoStream {
    std::uint32_t recent = kNoStartCodePrefix;  // its last three bytes
    std::uint8_t fieldCount = 0;                // fields of a header collected
    bool inHeader = false;
    std::array<std::uint8_t, 4> fields{};
  };
  static constexpr std::uint32_t kNoStartCodePrefix = 0xFFFFFF;

  const std::uint8_t* FindPack(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadStartCode(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadPackHeader(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadPacketLength(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadMpeg2PesHeader(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadMpeg1PesHeader(const std::uint8_t* p, const std::uint8_t* end);
  const std::uint8_t* ReadVideo(const std::uint8_t* p, const std::uint8_t* end,
                                SequenceHeaderSink& sink);

  bool Collect(const std::uint8_t*& p, const std::uint8_t* end);
  void Expect(State state, std::uint8_t bytes);
  void NextStartCode() { Expect(State::StartCode, 4); }
  void Enter(State state);
  // Passes over bytes of the current PES packet (all that is left of it if
  // it holds fewer), then goes to then, or to the next start code where the
  // packet has ended.
  void SkipInPacket(std::uint32_t bytes, State then);
  void LoseSync(std::uint32_t recent);
  // Ends the current packet at the pack start code whose last byte is at
  // code: its length said it ran on into the pack. Returns where the pack
  // header's fields begin.
  const std::uint8_t* EndPacketAtPack(const std::uint8_t* code);
  std::uint64_t OffsetOf(const std::uint8_t* p) const {
    return feedOffset_ + static_cast<std::uint64_t>(p - feedData_);
  }

  State state_ = State::FindPack;
  std::uint64_t position_ = 0;  // where the next buffer is due
  std::uint32_t recent_ = kNoStartCodePrefix;  // last bytes seen while looking for a pack
  std::uint64_t packStart_ = 0;
  std::array<std::uint8_t, 10> collected_{};
  std::uint8_t collectedCount_ = 0;
  std::uint8_t collectNeed_ = 0;
  std::uint8_t streamId_ = 0;
  bool mpeg1System_ = false;
  std::uint8_t mpeg1Stuffing_ = 0;
  std::uint32_t packetLeft_ = 0;  // bytes of the current PES packet still to come
  // The last three bytes of the current video packet's payload: a pack start
  // code, which video never holds, ends the packet there.
  std::uint32_t packetRecent_ = kNoStartCodePrefix;
  std::uint32_t skip_ = 0;
  State afterSkip_ = State::StartCode;
  std::array<VideoStream, 16> video_{};

  std::int64_t firstPack_ = -1;
  std::uint64_t packs_ = 0;
  std::uint64_t lostSync_ = 0;

  // The buffer being fed, to tell offsets.
  std::uint64_t feedOffset_ = 0;
  const std::uint8_t* feedData_ = nullptr;
};

}  // namespace vidmend
