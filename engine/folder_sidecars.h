// The sidecars of the recordings of one folder: beside NAME.EXT, the regular
// file NAME.MOI in any letter case.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host.h"

namespace vidmend {

inline constexpr const char* kSidecarExtension = "MOI";

struct SidecarEntry {
  std::string name;  // without folder
  std::uint64_t size = 0;
};

class FolderSidecars {
 public:
  // Lists the sidecars of folder (a path ending in the host's separator).
  // False where it cannot be listed, with the host's code in Error().
  bool Load(FileHost& files, const std::string& folder);

  // The sidecar of the recording named recordingName; empty where it has
  // none. Where several differ only in letter case, the one whose name
  // matches the recording's exactly, otherwise the first in sorted order.
  std::optional<SidecarEntry> SidecarOf(const std::string& recordingName) const;

  ErrorCode Error() const { return error_; }

 private:
  std::multimap<std::string, SidecarEntry> byBaseName_;  // by lower-case base name
  ErrorCode error_ = 0;
};

}  // namespace vidmend
