// Where the host learns the time-zone facts that turn a file's creation time
// into wall-clock seconds. Tests replace them; the defaults read the system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "calendar_time.h"

namespace vidmend {

struct TimeZoneSources {
  // Text in the form of /proc/self/mountinfo.
  std::function<std::string()> mountTable;
  // Seconds east of UTC that the local zone's rules put in force at a UTC
  // moment (daylight saving included).
  OffsetAtMoment offsetAt;
  // The kernel's sys_tz minutes west of UTC, which vfat mounts use by default.
  std::function<int()> sysTzMinutesWest;
  // Seconds since 1970 UTC now; empty: the system's clock.
  std::function<std::int64_t()> nowSeconds{};

  // The sources of this machine.
  static TimeZoneSources System();

  // Seconds east of UTC in force right now.
  std::int64_t NowOffsetSeconds() const;
};

}  // namespace vidmend
