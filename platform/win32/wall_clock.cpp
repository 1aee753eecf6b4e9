#include "wall_clock.h"

#include <windows.h>

namespace vidmend {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;

}  // namespace

std::int64_t SecondsFromTicks(FileTimeTicks ticks) {
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
}

std::optional<std::int64_t> WallClockSecondsFromUtcTicks(FileTimeTicks utc) {
  if (utc == 0) return std::nullopt;
  FILETIME utcTime;
  utcTime.dwLowDateTime = static_cast<DWORD>(utc);
  utcTime.dwHighDateTime = static_cast<DWORD>(utc >> 32);
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utcTime, &local)) return std::nullopt;
  const FileTimeTicks localTicks =
      (static_cast<FileTimeTicks>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return SecondsFromTicks(localTicks);
}

std::optional<FileTimeTicks> UtcTicksFromWallClockSeconds(std::int64_t wallClock) {
  if (wallClock < -kEpochDifference) return std::nullopt;
  const FileTimeTicks ticks =
      static_cast<FileTimeTicks>(wallClock + kEpochDifference) * kTicksPerSecond;
  FILETIME local;
  local.dwLowDateTime = static_cast<DWORD>(ticks);
  local.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  FILETIME utc;
  if (!LocalFileTimeToFileTime(&local, &utc)) return std::nullopt;
  return (static_cast<FileTimeTicks>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

}  // namespace vidmend
