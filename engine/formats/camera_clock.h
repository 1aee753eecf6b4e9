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
  // What the bytes fed so far told; its problem says why there is no clock.
  CameraClock Result() const;
  // The video coding of the stream, where the bytes named it.
  VideoCoding Coding() const;

 private:
  struct State;
  State* state_;
};

}  // namespace vidmend
