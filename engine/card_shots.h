// The shots of an AVCHD card: in the STREAM folder, one clip file per
// recording, save where a shot outran the card's file-size limit and the
// camera split it across clips that the card's playlists (../PLAYLIST/*.MPL)
// join seamlessly. Without a playlist each file is its own recording.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace vidmend {

// How a pass takes one recording of a folder.
struct ShotPlan {
  enum Kind {
    Alone,      // copied as its own recording
    FirstPart,  // copied with laterParts after it as one recording
    LaterPart,  // copied with the first part of its shot
  };
  Kind kind = Alone;
  std::vector<FindEntry> laterParts;
  // Why a part is copied alone: a part of its shot is missing, a playlist
  // could not be read.
  std::string note;
};

class PassShots {
 public:
  // entry is a recording of folder (a path ending in the host's separator)
  // found by the pass's extension. The playlists of a folder are read once,
  // when its first recording is looked at.
  ShotPlan Of(FileHost& files, const std::string& folder, const FindEntry& entry,
              const std::string& extension);

 private:
  struct Shot {
    std::vector<FindEntry> parts;        // those found, in the playlist's order
    std::vector<std::string> missing;    // clip names of those not found
  };
  void Load(FileHost& files, const std::string& folder, const std::string& extension);

  std::optional<std::string> folder_;
  std::vector<Shot> shots_;
  std::map<std::string, std::size_t> shotOfClip_;  // by lower-case clip name
  std::string problem_;  // about the folder's playlists, for every recording
};

}  // namespace vidmend
