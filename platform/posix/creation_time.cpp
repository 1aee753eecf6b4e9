/*
 * Reads a file's creation time as the earlier of its statx birth and modification times. It sets
 * that time by writing the modification time, then reading it back to see whether the file system
 * kept it.
 */
#include "creation_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <tuple>

namespace vidmend {
namespace {

StatTime FromStatx(const struct statx_timestamp& t) {
  return {t.tv_sec, t.tv_nsec};
}

// The coarsest steps in which a file system stores times: FAT's two seconds.
constexpr __int128 kCoarsestStep = 2'000'000'000;

// 128 bits keep seconds times a billion from overflowing for any int64 seconds. A stored 10.0 s
// against a wanted 11.5 s gives 1,500,000,000, under the two-second step, so it counts as set.
__int128 NanosecondsApart(const struct timespec& stored, const StatTime& wanted) {
  const __int128 a = __int128{stored.tv_sec} * 1'000'000'000 + stored.tv_nsec;
  const __int128 b = __int128{wanted.seconds} * 1'000'000'000 + wanted.nanoseconds;
  return a > b ? a - b : b - a;
}

// Seconds first, nanoseconds only on a tie.
bool Earlier(const StatTime& a, const StatTime& b) {
  return std::tie(a.seconds, a.nanoseconds) < std::tie(b.seconds, b.nanoseconds);
}

}  // namespace

bool StatCreation(int dirFd, const char* path, int flags, CreationStat& out) {
  struct statx sx {};
  if (statx(dirFd, path, flags, STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
  StatTime created = FromStatx(sx.stx_mtime);
  // The birth time is used only when statx reports it in the mask; otherwise the modification time
  // stands alone.
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    const StatTime birth = FromStatx(sx.stx_btime);
    if (Earlier(birth, created)) created = birth;
  }
  out.created = created;
  out.devMajor = sx.stx_dev_major;
  out.devMinor = sx.stx_dev_minor;
  out.inode = sx.stx_ino;
  return true;
}

bool CardCanHold(const StatTime& time) {
  constexpr std::int64_t kFirst = 315'619'200;    // 1980-01-02
  constexpr std::int64_t kLast = 4'354'646'400;   // 2107-12-30
  return time.seconds >= kFirst && time.seconds < kLast;
}

TimeSetResult SetModificationTime(int fd, const StatTime& time) {
  struct stat before {};
  if (fstat(fd, &before) != 0) return TimeSetResult::Failed;
  // The access time is given as it stands rather than left out: a FUSE card
  // driver ignores a new modification time that comes without one.
  struct timespec times[2] = {before.st_atim, {}};
  times[1].tv_sec = static_cast<time_t>(time.seconds);
  times[1].tv_nsec = static_cast<long>(time.nanoseconds);
  if (futimens(fd, times) != 0) return TimeSetResult::Failed;

  struct stat after {};
  if (fstat(fd, &after) != 0) return TimeSetResult::Failed;
  if (NanosecondsApart(after.st_mtim, time) < kCoarsestStep) return TimeSetResult::Set;
  // Puts back the modification time the file had before the call, with the access time read at the
  // start.
  times[1] = before.st_mtim;
  if (futimens(fd, times) != 0) return TimeSetResult::Failed;
  return TimeSetResult::NotStorable;
}

}  // namespace vidmend
