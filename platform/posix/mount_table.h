// The mounted file systems, as /proc/self/mountinfo lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmend {

struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string fsType;        // "vfat", "exfat", "ext4" ...
  std::string superOptions;  // comma-separated, e.g. "rw,time_offset=-60"
};

// One entry per well-formed line; other lines are passed over.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The first mount of the device major:minor, or null.
const MountEntry* FindMount(const std::vector<MountEntry>& mounts, unsigned major,
                            unsigned minor);

}  // namespace vidmend
