// Where the host learns the time-zone facts that turn a file's creation time
// into wall-clock seconds. Tests replace them; the defaults read the system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vidmend {

struct TimeZoneSources {
  // Text in the form of /proc/self/mountinfo.
  std::function<std::string()> mountTable;
  // Seconds east of UTC in force right now (daylight saving included).
  std::function<std::int64_t()> nowOffsetSeconds;
  // The kernel's sys_tz minutes west of UTC, which vfat mounts use by default.
  std::function<int()> sysTzMinutesWest;

  // The sources of this machine.
  static TimeZoneSources System();
};

}  // namespace vidmend
