// The clock of an HD camcorder, as it writes it into the H.264 video of each
// AVCHD recording: a user-data-unregistered SEI message whose UUID is
// 17ee8c60-f84d-11d9-8cd6-0800200c9a66 and whose payload begins with "MDPM",
// a count and that many 5-byte entries (tag 0x18: zone, year, month; tag 0x19:
// day, hour, minute, second; BCD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "calendar_time.h"
#include "nal_units.h"
#include "transport_stream.h"

namespace vidmend {

// The most of a recording's first bytes read to find the clock: some cameras
// put the first clock a few frames in, none further.
inline constexpr std::size_t kClockPrefixBytes = 4 * 1024 * 1024;

// The time zone the camera recorded beside its clock, as it recorded it.
struct RecordedZone {
  bool west = false;         // west of UTC
  int hours = 0;             // 0-15
  bool halfHour = false;     // and 30 minutes
  bool daylightSaving = false;
};

struct CameraClock {
  bool valid = false;
  // Why there is no time: "no camera clock in the first 4194304 bytes",
  // "month 0x1A is no BCD number", "no real date: 2009-02-30".
  std::string problem;
  CalendarTime wallClock;            // as the camera showed it
  std::optional<RecordedZone> zone;  // empty where the camera recorded none (0xFF)
};

// "+09:00", "-05:30", "+01:00 daylight saving".
std::string ZoneText(const RecordedZone& zone);

// The zone as the camera codes it in its zone byte: 0x20 west of UTC, bits
// 0x1E the hours, 0x01 half an hour more, 0x40 daylight saving; 0xFF none.
std::optional<RecordedZone> ZoneOfByte(std::uint8_t zoneByte);

// The clock in the payload of a user-data-unregistered SEI message: empty
// where the payload is no MDPM or holds no date and time (tags 0x18 and
// 0x19), else the clock, or why its fields are no time.
std::optional<CameraClock> ClockOfUserData(std::span<const std::uint8_t> payload);

// The most of one SEI unit that is read; the clock lies in its first bytes.
inline constexpr std::size_t kMaxSeiUnitBytes = 64 * 1024;

// Finds the camera's clock in an H.264 elementary stream fed in order in
// pieces of any size: the first MDPM with a date and time, in whichever SEI
// unit, and after whichever other messages, it comes.
class H264ClockReader {
 public:
  H264ClockReader();
  H264ClockReader(const H264ClockReader&) = delete;
  H264ClockReader& operator=(const H264ClockReader&) = delete;

  // True once the clock was found (valid or not).
  bool Feed(std::span<const std::uint8_t> bytes);
  // Reads the SEI unit the stream ends with, if any.
  void Finish();
  // The clock found, or empty.
  const std::optional<CameraClock>& Clock() const { return clock_; }
  std::uint64_t SeiUnitCount() const { return seiUnits_; }

 private:
  void ReadSeiUnit(std::span<const std::uint8_t> payload);

  NalUnitReader units_;
  std::optional<CameraClock> clock_;
  std::uint64_t seiUnits_ = 0;
};

// Finds the camera's clock in a recording's first bytes, fed in order in
// pieces of any size. Feed says when to stop: the clock was found, or the
// bytes cannot hold one (not a transport stream, no H.264 video). A caller
// stops after kClockPrefixBytes whatever it says.
class CameraClockReader {
 public:
  CameraClockReader();
  ~CameraClockReader();
  CameraClockReader(const CameraClockReader&) = delete;
  CameraClockReader& operator=(const CameraClockReader&) = delete;

  // True once nothing more is to be learned.
  bool Feed(std::span<const std::uint8_t> bytes);
  // What the bytes fed so far told; its problem says why there is no clock
  // ("no transport stream", "MPEG-2 video holds no camera clock").
  CameraClock Result() const;
  // The video coding of the stream, where the bytes named it.
  VideoCoding Coding() const;

 private:
  struct State;
  State* state_;
};

}  // namespace vidmend
