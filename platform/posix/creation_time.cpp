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

bool Earlier(const StatTime& a, const StatTime& b) {
  return std::tie(a.seconds, a.nanoseconds) < std::tie(b.seconds, b.nanoseconds);
}

}  // namespace

bool StatCreation(int dirFd, const char* path, int flags, CreationStat& out) {
  struct statx sx {};
  if (statx(dirFd, path, flags, STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
  StatTime created = FromStatx(sx.stx_mtime);
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    const StatTime birth = FromStatx(sx.stx_btime);
    if (Earlier(birth, created)) created = birth;
  }
  out.created = created;
  out.devMajor = sx.stx_dev_major;
  out.devMinor = sx.stx_dev_minor;
  return true;
}

bool ToNanoseconds(const StatTime& time, std::int64_t& nanoseconds) {
  std::int64_t scaled = 0;
  if (__builtin_mul_overflow(time.seconds, std::int64_t{1000000000}, &scaled) ||
      __builtin_add_overflow(scaled, std::int64_t{time.nanoseconds}, &nanoseconds)) {
    errno = EOVERFLOW;
    return false;
  }
  return true;
}

bool SetModificationTime(int fd, std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / 1000000000;
  std::int64_t rest = nanoseconds % 1000000000;
  if (rest < 0) {
    rest += 1000000000;
    --seconds;
  }
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(rest);
  return futimens(fd, times) == 0;
}

}  // namespace vidmend
