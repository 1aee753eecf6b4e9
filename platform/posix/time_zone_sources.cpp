#include "time_zone_sources.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

namespace vidmend {
namespace {

std::string ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::int64_t LocalOffsetAt(std::int64_t utcSeconds) {
  tzset();  // localtime_r need not look at a changed TZ by itself
  // Beyond what time_t and the zone's rules reach, the nearest rules hold.
  constexpr std::int64_t kFarthest = std::int64_t{1} << 40;
  const std::time_t moment =
      static_cast<std::time_t>(std::clamp(utcSeconds, -kFarthest, kFarthest));
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

int KernelMinutesWest() {
#ifdef SYS_gettimeofday
  // Straight to the kernel: the C library's wrapper may hand back a zeroed zone.
  struct timeval tv {};
  struct timezone tz {};
  if (syscall(SYS_gettimeofday, &tv, &tz) == 0) return tz.tz_minuteswest;
#endif
  return 0;
}

}  // namespace

TimeZoneSources TimeZoneSources::System() {
  return {ReadMountInfo, LocalOffsetAt, KernelMinutesWest};
}

std::int64_t TimeZoneSources::NowOffsetSeconds() const {
  return offsetAt(nowSeconds ? nowSeconds() : std::int64_t{std::time(nullptr)});
}

}  // namespace vidmend
