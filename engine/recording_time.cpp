#include "recording_time.h"

#include <algorithm>
#include <cstdlib>

#include "calendar_time.h"

namespace vidmend {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
// A file time a whole number of hours off the camera's, within this, is the
// same moment read in another time zone or season, give or take this slack.
constexpr std::int64_t kZoneOffsets = 24 * kHour;
constexpr std::int64_t kSlack = 2 * kMinute;

// True where the file's time is not the camera's moment seen through a
// time-zone offset.
bool DiffersBeyondZoneOffsets(std::int64_t seconds) {
  const std::int64_t apart = std::llabs(seconds);
  if (apart > kZoneOffsets + kSlack) return true;
  const std::int64_t offHour = apart % kHour;
  return std::min(offHour, kHour - offHour) > kSlack;
}

std::string Count(std::int64_t n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

std::string DifferenceText(std::int64_t seconds) {
  const std::int64_t apart = std::llabs(seconds);
  if (apart >= kDay) return Count(apart / kDay, "day");
  if (apart >= kHour) return Count(apart / kHour, "hour");
  return Count(apart / kMinute, "minute");
}

bool LooksAtStream(TimeFrom mode, const std::string& name, const MovieSidecar* sidecar) {
  if (mode == TimeFrom::Stream) return true;
  return mode == TimeFrom::Auto && IsAvchdName(name) && (sidecar == nullptr || !sidecar->valid);
}

RecordingTime ChooseRecordingTime(TimeFrom mode, const std::string& sidecarName,
                                  const MovieSidecar* sidecar, const StreamClock* stream,
                                  const std::optional<CalendarTime>& fileTime) {
  RecordingTime chosen;
  chosen.time = fileTime;
  if (mode == TimeFrom::File) return chosen;
  std::string source;  // what the camera's time came from, for the note
  if (mode != TimeFrom::Stream && sidecar != nullptr) {
    if (sidecar->valid) {
      chosen.time = sidecar->time;
      chosen.fromSidecar = true;
      source = sidecarName;
    } else {
      chosen.note = sidecarName + " ignored: " + sidecar->problem;
      if (mode == TimeFrom::Sidecar && fileTime) chosen.note += "; time from the file";
    }
  }
  if (!chosen.fromSidecar && mode != TimeFrom::Sidecar && stream != nullptr &&
      stream->clock.valid) {
    chosen.time = stream->clock.wallClock;
    chosen.fromStream = true;
    source = "the camera clock in the stream";
  }
  if (source.empty()) {
    if (mode == TimeFrom::Sidecar && sidecar == nullptr) {
      chosen.note = "no sidecar: time from the file";
    } else if (chosen.note.empty() && stream != nullptr &&
               (mode == TimeFrom::Stream || stream->transportStream)) {
      chosen.note = stream->clock.problem + ": time from the file";
    }
    return chosen;
  }
  if (fileTime) {
    const std::int64_t apart = SecondsFromCalendar(*fileTime) - SecondsFromCalendar(*chosen.time);
    if (DiffersBeyondZoneOffsets(apart)) {
      chosen.note = "time from " + source + "; file time differs by " + DifferenceText(apart);
    }
  }
  return chosen;
}

}  // namespace vidmend
