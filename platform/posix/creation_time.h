// Reading and setting the time that the host calls a file's creation time.
//
// Linux cannot set a birth time, and some file systems report none. The
// creation time is therefore the earlier of the birth time (where reported) and
// the modification time, and setting it sets the modification time.
#pragma once

#include <cstdint>

namespace vidmend {

struct StatTime {
  std::int64_t seconds = 0;       // since 1970 UTC, floor
  std::uint32_t nanoseconds = 0;  // 0 to 999999999
};

struct CreationStat {
  StatTime created;
  unsigned devMajor = 0;
  unsigned devMinor = 0;
};

// statx of path relative to dirFd (AT_FDCWD, or a descriptor with
// AT_EMPTY_PATH and path ""); symbolic links are followed. False with errno.
bool StatCreation(int dirFd, const char* path, int flags, CreationStat& out);

// Nanoseconds since 1970; false with errno EOVERFLOW where they do not fit.
bool ToNanoseconds(const StatTime& time, std::int64_t& nanoseconds);

// Sets the modification time of fd to nanoseconds since 1970, access time
// untouched. False with errno.
bool SetModificationTime(int fd, std::int64_t nanoseconds);

}  // namespace vidmend
