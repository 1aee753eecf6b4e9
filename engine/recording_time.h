// Which time a recording's copy is named and dated after: the camera's clock
// in its sidecar, or the file's own creation time.
#pragma once

#include <optional>
#include <string>

#include "host.h"
#include "formats/movie_sidecar.h"

namespace vidmend {

enum class TimeFrom {
  Auto,     // the sidecar's time where it is valid, otherwise the file's
  Sidecar,  // the same, but saying so where there is no valid sidecar
  File,     // the file's time alone
};

struct RecordingTime {
  std::optional<CalendarTime> time;  // empty where neither is known
  bool fromSidecar = false;
  // What the user is to be told, or empty: "time from MOV001.MOI; file time
  // differs by 3 days", "MOV004.MOI ignored: size field 512, file 300 bytes".
  std::string note;
};

// sidecarName is the sidecar's name (without folder), and sidecar what was
// read from it; nullptr where the recording has none. fileTime is the file's
// creation time as local wall-clock fields.
RecordingTime ChooseRecordingTime(TimeFrom mode, const std::string& sidecarName,
                                  const MovieSidecar* sidecar,
                                  const std::optional<CalendarTime>& fileTime);

// "3 days", "1 hour", "17 minutes": a difference of seconds in its largest
// whole unit.
std::string DifferenceText(std::int64_t seconds);

}  // namespace vidmend
