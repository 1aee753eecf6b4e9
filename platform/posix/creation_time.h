// Reading and setting the time that the host calls a file's creation time.
//
// Linux cannot set a birth time, and some file systems report none. The
// creation time is therefore the earlier of the birth time (where reported) and
// the modification time, and setting it sets the modification time.
#pragma once

#include <cstdint>

#include "host.h"

namespace vidmend {

struct StatTime {
  std::int64_t seconds = 0;       // since 1970 UTC, floor
  std::uint32_t nanoseconds = 0;  // 0 to 999999999
};

struct CreationStat {
  StatTime created;
  unsigned devMajor = 0;
  unsigned devMinor = 0;
  std::uint64_t inode = 0;
};

// statx of path relative to dirFd (AT_FDCWD, or a descriptor with
// AT_EMPTY_PATH and path ""); symbolic links are followed. False with errno.
bool StatCreation(int dirFd, const char* path, int flags, CreationStat& out);

// True where a FAT or exFAT card can hold time (1980 to 2107, kept with a
// day's margin for the card's local time).
bool CardCanHold(const StatTime& time);

// Sets the modification time of fd, access time as it stands: Failed with errno,
// or NotStorable where the file system keeps another time than the one given
// (it clamps a year it cannot hold, say); the file then gets back the time it
// had. A time stored as coarsely as the file system stores every time (FAT's
// two seconds) counts as set.
TimeSetResult SetModificationTime(int fd, const StatTime& time);

}  // namespace vidmend
