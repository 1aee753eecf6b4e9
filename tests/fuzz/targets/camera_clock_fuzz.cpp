// Any bytes as a recording's first bytes, as a transport stream and as an
// H.264 elementary stream, fed in pieces whose size the input picks: the
// clock found is the same however the bytes are cut, a valid one is a real
// date and time, an invalid one says why; and the messages of the bytes read
// as one SEI unit lie within them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/camera_clock.h"
#include "formats/sei_messages.h"
#include "fuzz_check.h"

using namespace vidmend;

namespace {

void CheckClock(const CameraClock& clock) {
  FUZZ_CHECK(clock.valid == clock.problem.empty());
  if (!clock.valid) return;
  const CalendarTime& t = clock.wallClock;
  FUZZ_CHECK(t.year >= kFirstCameraYear && t.year <= kLastCameraYear);
  FUZZ_CHECK(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month));
  FUZZ_CHECK(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
  FUZZ_CHECK(t.second >= 0 && t.second < 60);
  if (clock.zone) FUZZ_CHECK(clock.zone->hours >= 0 && clock.zone->hours <= 15);
}

std::string Described(const CameraClock& c) {
  return c.valid ? CalendarText(c.wallClock) + (c.zone ? ZoneText(*c.zone) : "") : c.problem;
}

std::string FromStream(std::span<const std::uint8_t> bytes, std::size_t piece) {
  CameraClockReader reader;
  bool done = false;
  for (std::size_t at = 0; at < bytes.size() && !done; at += piece) {
    done = reader.Feed(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  }
  const CameraClock clock = reader.Result();
  CheckClock(clock);
  if (clock.valid) FUZZ_CHECK(done && reader.Coding() == VideoCoding::H264);
  // The bytes left unfed where it stopped do not change the answer, except
  // for the count of bytes a search without a clock looked through.
  return clock.valid || done ? Described(clock) : "no clock";
}

std::string FromVideo(std::span<const std::uint8_t> bytes, std::size_t piece) {
  H264ClockReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  }
  reader.Finish();
  if (!reader.Clock()) return "none";
  CheckClock(*reader.Clock());
  return Described(*reader.Clock());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + (data[0] & 0x7F) * (data[0] & 0x80 ? 41 : 1);
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  FUZZ_CHECK(FromStream(bytes, bytes.size()) == FromStream(bytes, piece));
  FUZZ_CHECK(FromVideo(bytes, bytes.size()) == FromVideo(bytes, piece));

  std::size_t end = 0;
  for (const SeiMessage& m : SeiMessages(bytes)) {
    FUZZ_CHECK(m.payload.data() >= bytes.data() + end);
    end = static_cast<std::size_t>(m.payload.data() - bytes.data()) + m.payload.size();
    FUZZ_CHECK(end <= bytes.size());
    if (const std::optional<CameraClock> clock = ClockOfUserData(m.payload)) CheckClock(*clock);
  }
  return 0;
}
