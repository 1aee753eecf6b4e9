// The NAL units of an H.264 elementary stream in the byte-stream form of
// transport streams: each begins after a start code 00 00 01. The units of
// the kinds asked for are handed on whole, their emulation-prevention bytes
// (the 03 of 00 00 03) taken out; a start code split between pieces fed is
// found as well as a whole one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vidmend {

inline constexpr std::uint8_t kSeiUnitType = 6;

class NalUnitReader {
 public:
  // Receives a unit of a kind asked for once its end is seen: its type and
  // its payload after the one-byte header, emulation prevention removed.
  // truncated: the unit was longer than the most kept, and only its first
  // bytes are handed on.
  using UnitSink = std::function<void(std::uint8_t type, std::span<const std::uint8_t> payload,
                                      bool truncated)>;

  // wantedTypes: bit n set to keep units of type n.
  NalUnitReader(std::uint32_t wantedTypes, std::size_t maxUnitBytes, UnitSink sink);

  void Feed(std::span<const std::uint8_t> bytes);
  // Hands on the unit being read, where the stream ends with it.
  void Finish();

 private:
  void EndUnit();
  void Keep(std::uint8_t byte);

  std::uint32_t wantedTypes_;
  std::size_t maxUnitBytes_;
  UnitSink sink_;
  std::vector<std::uint8_t> unit_;  // the payload of a unit kept so far
  std::uint8_t type_ = 0;
  bool inUnit_ = false;
  bool keep_ = false;
  bool headerDue_ = false;
  bool truncated_ = false;
  int zeros_ = 0;  // zero bytes just read and not yet kept (at most 3 are counted)
};

}  // namespace vidmend
