/*
 * Turns the first bytes of a sidecar into a MovieSidecar by checking, in turn, the mark, the size
 * field against the real file size, that enough bytes were read, and the date and time. It stops
 * at the first failed check and returns a problem text with valid false. Only after every check
 * passes are the time, the duration and the video-format and audio-codec fields decoded from their
 * fixed offsets. The small lookup helpers below decode those fields and map codes they do not know
 * to Unknown rather than failing.
 */
#include "movie_sidecar.h"

#include <cstdio>
#include <vector>

namespace vidmend {
namespace {

// Offsets of the fields; every number is big-endian.
constexpr std::size_t kMark = 0x00;         // "V6"
constexpr std::size_t kSize = 0x02;         // u32, the sidecar's own size
constexpr std::size_t kYear = 0x06;         // u16
constexpr std::size_t kMonth = 0x08;        // u8 each: month, day, hour, minute
constexpr std::size_t kDay = 0x09;
constexpr std::size_t kHour = 0x0A;
constexpr std::size_t kMinute = 0x0B;
constexpr std::size_t kMilliseconds = 0x0C;  // u16, within the minute
constexpr std::size_t kDuration = 0x0E;      // u32, milliseconds
constexpr std::size_t kVideoFormat = 0x80;   // high nibble TV system, low nibble aspect
constexpr std::size_t kAudioCodec = 0x84;    // u16

std::uint32_t Big16(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}

// The high half is shifted only after Big16 has widened it to 32 bits, so no byte is lost: the
// bytes 00 00 01 2C give 300.
std::uint32_t Big32(const std::uint8_t* at) {
  return Big16(at) << 16 | Big16(at + 2);
}

// Only the low nibble counts here, so 0x54 gives SixteenByNine and 0x52 gives Unknown.
DisplayAspect AspectOf(std::uint8_t videoFormat) {
  switch (videoFormat & 0x0F) {
    case 0: case 1: return DisplayAspect::FourByThree;
    case 4: case 5: return DisplayAspect::SixteenByNine;
    default: return DisplayAspect::Unknown;
  }
}

// The same byte's high nibble: 0x54 gives Pal, while 0x34 gives Unknown.
TvSystem TvSystemOf(std::uint8_t videoFormat) {
  switch (videoFormat >> 4) {
    case 4: return TvSystem::Ntsc;
    case 5: return TvSystem::Pal;
    default: return TvSystem::Unknown;
  }
}

AudioCodec AudioCodecOf(std::uint32_t code) {
  switch (code) {
    case 0x00C1: return AudioCodec::Ac3;
    case 0x4001: return AudioCodec::MpegAudio;
    default: return AudioCodec::Unknown;
  }
}

// Every field but problem keeps its default, so valid stays false and the decoded fields stay
// Unknown or zero.
MovieSidecar Invalid(std::string problem) {
  MovieSidecar sidecar;
  sidecar.problem = std::move(problem);
  return sidecar;
}

// "2009-02-30 10:20:52.000", the fields as they stand.
std::string TimeText(int year, int month, int day, int hour, int minute,
                     std::uint32_t milliseconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02u.%03u", year, month, day, hour,
                minute, milliseconds / 1000, milliseconds % 1000);
  return text;
}

}  // namespace

MovieSidecar ParseMovieSidecar(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  const std::uint8_t* b = head.data();
  // Two bytes are needed to read the mark, so a shorter head fails as having no mark.
  if (head.size() < kSize || b[kMark] != 'V' || b[kMark + 1] != '6') {
    return Invalid("no V6 mark");
  }
  if (head.size() < kSize + 4) {
    return Invalid("file " + std::to_string(fileSize) + " bytes, too short");
  }
  // Compared with the size the caller measured, so a sidecar cut short or padded fails here even
  // when head holds every field.
  const std::uint32_t sizeField = Big32(b + kSize);
  if (sizeField != fileSize) {
    return Invalid("size field " + std::to_string(sizeField) + ", file " +
                   std::to_string(fileSize) + " bytes");
  }
  if (head.size() < kSidecarFieldBytes) {
    return Invalid("file " + std::to_string(fileSize) + " bytes, too short");
  }

  const int year = static_cast<int>(Big16(b + kYear));
  const int month = b[kMonth];
  const int day = b[kDay];
  const int hour = b[kHour];
  const int minute = b[kMinute];
  const std::uint32_t milliseconds = Big16(b + kMilliseconds);
  if (year < kFirstCameraYear || year > kLastCameraYear) {
    return Invalid("year " + std::to_string(year) + " outside " + std::to_string(kFirstCameraYear) +
                   "-" + std::to_string(kLastCameraYear));
  }
  // The year is already known to lie in range, so DaysInMonth sees only years 1990 to 2099;
  // milliseconds count within the minute, so 60000 or more cannot be a real time.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || milliseconds >= 60000) {
    return Invalid("no real date and time: " +
                   TimeText(year, month, day, hour, minute, milliseconds));
  }

  MovieSidecar sidecar;
  sidecar.valid = true;
  // Seconds are the whole thousands of the milliseconds: 52750 gives 52, and the 750 is dropped.
  sidecar.time = CalendarTime{year, month, day, hour, minute,
                              static_cast<int>(milliseconds / 1000)};
  sidecar.durationMs = Big32(b + kDuration);
  sidecar.aspect = AspectOf(b[kVideoFormat]);
  sidecar.tvSystem = TvSystemOf(b[kVideoFormat]);
  sidecar.audioCodec = AudioCodecOf(Big16(b + kAudioCodec));
  return sidecar;
}

}  // namespace vidmend
