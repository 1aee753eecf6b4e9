// Which time a recording's copy is named and dated after: the camera's clock
// in its sidecar or in its own stream, or the file's own creation time.
#pragma once

#include <optional>
#include <string>

#include "host.h"
#include "formats/movie_sidecar.h"
#include "stream_clock.h"

namespace vidmend {

enum class TimeFrom {
  Auto,     // the sidecar's or the stream's clock, whichever is valid; else the file's
  Sidecar,  // the sidecar's, saying so where there is no valid sidecar
  Stream,   // the stream's, saying so where it holds no valid clock
  File,     // the file's time alone
};

struct RecordingTime {
  std::optional<CalendarTime> time;  // empty where neither is known
  bool fromSidecar = false;
  bool fromStream = false;
  // What the user is to be told, or empty: "time from MOV001.MOI; file time
  // differs by 3 days", "MOV004.MOI ignored: size field 512, file 300 bytes".
  std::string note;
};

// sidecarName is the sidecar's name (without folder), and sidecar what was
// read from it; nullptr where the recording has none. stream is the clock
// looked for in the recording's own bytes; nullptr where they were not
// looked at. fileTime is the file's creation time as local wall-clock fields.
RecordingTime ChooseRecordingTime(TimeFrom mode, const std::string& sidecarName,
                                  const MovieSidecar* sidecar, const StreamClock* stream,
                                  const std::optional<CalendarTime>& fileTime);

// Whether the clock in the own bytes of the recording named name is to be
// looked for, once its sidecar (nullptr where it has none) is known: asked
// for, or an AVCHD recording without a valid sidecar.
bool LooksAtStream(TimeFrom mode, const std::string& name, const MovieSidecar* sidecar);

// "3 days", "1 hour", "17 minutes": a difference of seconds in its largest
// whole unit.
std::string DifferenceText(std::int64_t seconds);

}  // namespace vidmend
