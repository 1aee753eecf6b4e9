/*
 * Reads the clock an HD camcorder writes into its H.264 video. ClockOfUserData checks a user-data
 * SEI payload for the UUID and mark, picks the first zone-year-month and day-time entries, and
 * ClockOfEntries decodes their BCD and checks the ranges. H264ClockReader has NalUnitReader cut an
 * elementary stream into SEI units and scans each unit's messages until one yields a clock.
 * CameraClockReader puts a TransportStreamReader in front, passing video bytes on only while the
 * coding is H.264, and Result turns what was seen into a clock or a problem text.
 */
#include "camera_clock.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "sei_messages.h"

namespace vidmend {
namespace {

constexpr std::array<std::uint8_t, 16> kClockUuid = {0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D,
                                                     0x11, 0xD9, 0x8C, 0xD6, 0x08, 0x00,
                                                     0x20, 0x0C, 0x9A, 0x66};
constexpr char kClockMark[4] = {'M', 'D', 'P', 'M'};
// kCount is the length of the UUID and the mark together, so the entry count lies at
// payload[kCount].
constexpr std::size_t kCount = kClockUuid.size() + sizeof kClockMark;
// The four value bytes follow the tag, so an entry's value begins one byte after it.
constexpr std::size_t kEntryBytes = 5;  // a tag and four bytes
constexpr std::uint8_t kTagZoneYearMonth = 0x18;
constexpr std::uint8_t kTagDayTime = 0x19;
constexpr std::uint8_t kNoZone = 0xFF;

std::string Hex(unsigned value, int digits) {
  char text[16];
  // Hex(0x1A, 2) gives "0x1A"; the width pads with leading zeros.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// The value of two BCD digits, or -1.
int FromBcd(std::uint8_t b) {
  // 0x59 gives 59; 0x1A gives -1, since its low digit is 10.
  const int high = b >> 4;
  const int low = b & 0x0F;
  return high > 9 || low > 9 ? -1 : high * 10 + low;
}

CameraClock Problem(std::string problem) {
  CameraClock clock;
  clock.problem = std::move(problem);
  return clock;
}

// The clock of the two entries' values: zone, year (two bytes), month; day,
// hour, minute, second.
CameraClock ClockOfEntries(const std::uint8_t* zoneYearMonth, const std::uint8_t* dayTime) {
  // The year takes two BCD bytes: 0x20 then 0x09 give 2009.
  const int yearHigh = FromBcd(zoneYearMonth[1]);
  const int yearLow = FromBcd(zoneYearMonth[2]);
  if (yearHigh < 0 || yearLow < 0) {
    return Problem("year " + Hex(zoneYearMonth[1] << 8 | zoneYearMonth[2], 4) +
                   " is no BCD number");
  }
  CalendarTime t;
  t.year = yearHigh * 100 + yearLow;
  // The table decodes the fields in order (month, day, hour, minute, second), so the first bad one
  // is named in the problem.
  const struct {
    const char* name;
    std::uint8_t byte;
    int* value;
  } fields[] = {{"month", zoneYearMonth[3], &t.month}, {"day", dayTime[0], &t.day},
                {"hour", dayTime[1], &t.hour},         {"minute", dayTime[2], &t.minute},
                {"second", dayTime[3], &t.second}};
  for (const auto& f : fields) {
    *f.value = FromBcd(f.byte);
    if (*f.value < 0) {
      return Problem(std::string(f.name) + " " + Hex(f.byte, 2) + " is no BCD number");
    }
  }
  char text[32];
  // The year range is checked before the date, and the date before the time, so only the first
  // failing check is reported.
  if (t.year < kFirstCameraYear || t.year > kLastCameraYear) {
    return Problem("year " + std::to_string(t.year) + " outside " +
                   std::to_string(kFirstCameraYear) + "-" + std::to_string(kLastCameraYear));
  }
  // DaysInMonth rejects impossible days such as 2009-02-30.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(t.year), t.month, t.day);
    return Problem(std::string("no real date: ") + text);
  }
  if (t.hour > 23 || t.minute > 59 || t.second > 59) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return Problem(std::string("no real time: ") + text);
  }
  CameraClock clock;
  clock.valid = true;
  clock.wallClock = t;
  // The zone comes from the first byte of the zone-year-month entry; 0xFF leaves it empty.
  clock.zone = ZoneOfByte(zoneYearMonth[0]);
  return clock;
}

}  // namespace

std::string ZoneText(const RecordedZone& zone) {
  char text[32];
  // West, 5 hours and half an hour give "-05:30".
  std::snprintf(text, sizeof text, "%c%02d:%02d%s", zone.west ? '-' : '+', zone.hours,
                zone.halfHour ? 30 : 0, zone.daylightSaving ? " daylight saving" : "");
  return text;
}

std::optional<RecordedZone> ZoneOfByte(std::uint8_t zoneByte) {
  if (zoneByte == kNoZone) return std::nullopt;
  RecordedZone zone;
  zone.west = (zoneByte & 0x20) != 0;
  // Byte 0x4B has 0x20 clear (east), (0x4B & 0x1E) >> 1 = 5 hours, 0x01 set and 0x40 set: "+05:30
  // daylight saving".
  zone.hours = (zoneByte & 0x1E) >> 1;
  zone.halfHour = (zoneByte & 0x01) != 0;
  zone.daylightSaving = (zoneByte & 0x40) != 0;
  return zone;
}

std::optional<CameraClock> ClockOfUserData(std::span<const std::uint8_t> payload) {
  // The size must exceed kCount so that the count byte exists beyond the UUID and mark.
  if (payload.size() <= kCount ||
      std::memcmp(payload.data(), kClockUuid.data(), kClockUuid.size()) != 0 ||
      std::memcmp(payload.data() + kClockUuid.size(), kClockMark, sizeof kClockMark) != 0) {
    return std::nullopt;
  }
  // The entries the count announces, as far as the payload holds them.
  const std::size_t count = payload[kCount];
  const std::uint8_t* zoneYearMonth = nullptr;
  const std::uint8_t* dayTime = nullptr;
  for (std::size_t i = 0, at = kCount + 1; i < count && at + kEntryBytes <= payload.size();
       ++i, at += kEntryBytes) {
    const std::uint8_t* value = &payload[at + 1];
    if (payload[at] == kTagZoneYearMonth && zoneYearMonth == nullptr) zoneYearMonth = value;
    if (payload[at] == kTagDayTime && dayTime == nullptr) dayTime = value;
  }
  // A payload lacking either entry yields no clock, not a problem.
  if (zoneYearMonth == nullptr || dayTime == nullptr) return std::nullopt;
  return ClockOfEntries(zoneYearMonth, dayTime);
}

H264ClockReader::H264ClockReader()
    : units_(1u << kSeiUnitType, kMaxSeiUnitBytes,
             [this](std::uint8_t, std::span<const std::uint8_t> payload, bool) {
               // Each unit the reader delivers goes to ReadSeiUnit; the reader is given the bit of
               // kSeiUnitType and kMaxSeiUnitBytes, and the unit's type and flag are ignored.
               ReadSeiUnit(payload);
             }) {}

bool H264ClockReader::Feed(std::span<const std::uint8_t> bytes) {
  // Once a clock is held, further bytes are not passed to the unit reader.
  if (!clock_) units_.Feed(bytes);
  return clock_.has_value();
}

void H264ClockReader::Finish() { units_.Finish(); }

void H264ClockReader::ReadSeiUnit(std::span<const std::uint8_t> payload) {
  // Every SEI unit is counted, even after the clock was found.
  ++seiUnits_;
  if (clock_) return;
  for (const SeiMessage& message : SeiMessages(payload)) {
    if (message.type != kUserDataUnregistered) continue;
    // A clock that is not valid also ends the search: its problem is the answer.
    clock_ = ClockOfUserData(message.payload);
    if (clock_) return;
  }
}

struct CameraClockReader::State {
  H264ClockReader h264;
  TransportStreamReader stream{[this](std::span<const std::uint8_t> bytes) {
    // Video bytes reach the H.264 reader only while the stream names H.264, so other codings feed
    // it nothing.
    if (stream.Coding() == VideoCoding::H264) h264.Feed(bytes);
  }};
};

CameraClockReader::CameraClockReader() : state_(new State) {}

CameraClockReader::~CameraClockReader() { delete state_; }

bool CameraClockReader::Feed(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  if (s.h264.Clock()) return true;
  const bool streamDone = s.stream.Feed(bytes);
  // Feeding is over when the stream ends, the clock is found, or the coding is MPEG-2, which holds
  // no clock.
  return streamDone || s.h264.Clock() || s.stream.Coding() == VideoCoding::Mpeg2;
}

CameraClock CameraClockReader::Result() const {
  const State& s = *state_;
  // The answer comes from the clock first, then the stream's problem, then MPEG-2, else how many
  // bytes were read without finding it.
  if (s.h264.Clock()) return *s.h264.Clock();
  if (!s.stream.Problem().empty()) return Problem(s.stream.Problem());
  if (s.stream.Coding() == VideoCoding::Mpeg2) {
    return Problem("MPEG-2 video holds no camera clock");
  }
  return Problem("no camera clock in the first " + std::to_string(s.stream.BytesFed()) +
                 " bytes");
}

VideoCoding CameraClockReader::Coding() const { return state_->stream.Coding(); }

}  // namespace vidmend
