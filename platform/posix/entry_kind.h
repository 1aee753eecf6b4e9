// What a directory entry is, told from stat() and statfs() alone: nothing is
// opened to find out, so a FIFO's writer, a device or a pseudo file never
// notices the look.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "known_mounts.h"

namespace vidmend {

// The folders where a system mounts the file systems of its devices, processes
// and kernel: /dev, /proc and /sys. They count as holding no files whatever
// they are mounted as (a container's /dev is often a plain tmpfs).
class SystemFolders {
 public:
  static SystemFolders OfThisSystem();
  // True for one of those folders, and for anything on a file system mounted
  // at one of them.
  bool Hold(const struct stat& st) const;

 private:
  std::vector<std::pair<dev_t, ino_t>> folders_;
  std::vector<dev_t> devices_;  // of those not on the root's file system
};

// True where st, the stat() of path, lies on a file system that holds no
// files: its "files" (/proc/kmsg, a sysfs attribute) are never recordings, and
// reading one can block or act on the hardware.
bool OnFileLessSystem(const std::string& path, const struct stat& st, KnownMounts& mounts,
                      const SystemFolders& systemFolders);

// The kind of path, links followed; Unknown where stat() fails, with its
// errno in error, save 0 where the path leads nowhere (a dangling link, a loop
// of links). A regular file on a file system that holds no files is Special,
// a folder there Virtual. size is set for a File.
EntryKind KindOf(const std::string& path, KnownMounts& mounts,
                 const SystemFolders& systemFolders, std::uint64_t& size, int& error);

}  // namespace vidmend
