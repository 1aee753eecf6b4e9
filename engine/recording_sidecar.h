// What a recording's sidecar, or the camera's clock in its own stream, tells
// a pass over a folder: the time that names and dates the recording's copy,
// and the aspect its sequence headers are set to. The sidecars of a folder
// are listed once, when its first recording is looked at.
#pragma once

#include <optional>
#include <string>

#include "formats/display_ratio.h"
#include "folder_sidecars.h"
#include "host.h"
#include "recording_time.h"
#include "stream_clock.h"

namespace vidmend {

struct SidecarFacts {
  RecordingTime time;
  // The aspect to set every sequence header to; empty where nothing is to be
  // looked at (no valid sidecar and nothing forced). Unknown: a sidecar that
  // does not tell, so that its headers are only counted.
  std::optional<DisplayAspect> aspect;
  std::string sidecarName;  // empty where the recording has none
  std::optional<DisplayAspect> sidecarAspect;  // where its sidecar is valid
  std::optional<StreamClock> stream;  // where the recording's own bytes were looked at
};

class PassSidecars {
 public:
  // entry is a recording of folder. fileTime is its own creation time as
  // wall-clock fields; forcedAspect, where given, is set whatever a sidecar
  // tells.
  SidecarFacts Of(FileHost& files, const std::string& folder, const FindEntry& entry,
                  TimeFrom timeFrom, const std::optional<DisplayAspect>& forcedAspect,
                  const std::optional<CalendarTime>& fileTime);

 private:
  std::optional<std::string> folder_;  // the folder whose sidecars are listed
  FolderSidecars sidecars_;
};

// The note told where a folder's sidecars could not be listed.
inline constexpr const char* kSidecarsNotListed = "sidecars of the folder could not be listed";

}  // namespace vidmend
