// What a directory entry is, told from stat() and statfs() alone: nothing is
// opened to find out, so a FIFO's writer, a device or a pseudo file never
// notices the look.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "mount_table.h"

namespace vidmend {

// The folders where a system mounts the file systems of its devices, processes
// and kernel: /dev, /proc and /sys. They count as holding no files whatever
// they are mounted as (a container's /dev is often a plain tmpfs).
class SystemFolders {
 public:
  static SystemFolders OfThisSystem();
  bool Holds(dev_t dev, ino_t ino) const;

 private:
  std::vector<std::pair<dev_t, ino_t>> folders_;
};

// The kind of path, links followed; Unknown where stat() fails (a dangling
// link, say). size is set for a File.
EntryKind KindOf(const std::string& path, const std::vector<MountEntry>& mounts,
                 const SystemFolders& systemFolders, std::uint64_t& size);

}  // namespace vidmend
