#include "time_zone_sources.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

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

std::int64_t CurrentUtcOffset() {
  tzset();  // localtime_r need not look at a changed TZ by itself
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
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
  return {ReadMountInfo, CurrentUtcOffset, KernelMinutesWest};
}

}  // namespace vidmend
