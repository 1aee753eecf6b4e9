/*
 * Converts file times among 100-ns ticks since 1601, seconds since 1970, and wall-clock seconds,
 * which count local fields as if they were UTC. LocalZoneOffsets captures this machine's zone once
 * and wraps ZoneOffsetAt, which applies the zone's rules for the moment's year. For volumes with
 * local stamps, the wall clock comes from FileTimeToLocalFileTime. For other volumes, it comes
 * from that offset. UtcTicksFromWallClockSeconds goes back through MomentOfWallClock.
 */
#include "wall_clock.h"

#include <algorithm>
#include <cctype>

namespace vidmend {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;
// SYSTEMTIME reaches the year 30827; the zone's rules are asked no further.
constexpr std::int64_t kLatestAsked = 910'692'730'085;

FILETIME AsFileTime(FileTimeTicks ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// Seconds since 1601 of a SYSTEMTIME, or empty.
std::optional<std::int64_t> SecondsOf(const SYSTEMTIME& time) {
  // Gives whole seconds since 1601, truncated, and empty when the fields form no valid time.
  FILETIME file;
  if (!SystemTimeToFileTime(&time, &file)) return std::nullopt;
  return static_cast<std::int64_t>(TicksOf(file) / kTicksPerSecond);
}

}  // namespace

bool KeepsLocalStamps(const std::string& fileSystemName) {
  std::string name = fileSystemName;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The "FAT" prefix covers FAT, FAT32 and their kin. exFAT begins with "EX", so it is tested
  // separately.
  return name.rfind("FAT", 0) == 0 || name == "EXFAT";
}

std::int64_t ZoneOffsetAt(const DYNAMIC_TIME_ZONE_INFORMATION& zone, std::int64_t utcSeconds) {
  // Clamping keeps the moment between 1601 and the latest SYSTEMTIME year, so the conversions
  // below stay in range. For example, 0 becomes 11644473600 seconds since 1601.
  const std::int64_t since1601 =
      std::clamp(utcSeconds, -kEpochDifference, kLatestAsked) + kEpochDifference;
  const FILETIME utcFile = AsFileTime(static_cast<FileTimeTicks>(since1601) * kTicksPerSecond);
  SYSTEMTIME utc;
  SYSTEMTIME local;
  // Bias is minutes west of UTC, so Bias 60 falls back to -3600 seconds east.
  if (!FileTimeToSystemTime(&utcFile, &utc)) return -std::int64_t{zone.Bias} * 60;
  // The rules of the moment's year where the system keeps them by year; a
  // zone it does not know by name keeps the rules it states.
  DYNAMIC_TIME_ZONE_INFORMATION named = zone;
  TIME_ZONE_INFORMATION rules{};
  // A zone with no key name cannot be looked up by year, so its own stated fields serve as the
  // rules.
  if (zone.TimeZoneKeyName[0] == L'\0' ||
      !GetTimeZoneInformationForYear(utc.wYear, &named, &rules)) {
    rules.Bias = zone.Bias;
    rules.StandardDate = zone.StandardDate;
    rules.StandardBias = zone.StandardBias;
    rules.DaylightDate = zone.DaylightDate;
    rules.DaylightBias = zone.DaylightBias;
  }
  if (!SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) {
    return -std::int64_t{zone.Bias} * 60;
  }
  const std::optional<std::int64_t> localSeconds = SecondsOf(local);
  const std::optional<std::int64_t> utcSecondsAgain = SecondsOf(utc);
  if (!localSeconds || !utcSecondsAgain) return -std::int64_t{zone.Bias} * 60;
  // Both values are seconds since 1601, so their difference is the offset in seconds east.
  return *localSeconds - *utcSecondsAgain;
}

OffsetAtMoment LocalZoneOffsets() {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  // If the zone cannot be read, a zeroed zone gives offset 0 with no key name.
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) zone = {};
  // The zone is copied into the closure, so a later change to the system zone is not seen.
  return [zone](std::int64_t utcSeconds) { return ZoneOffsetAt(zone, utcSeconds); };
}

FileTimeTicks TicksOf(const FILETIME& time) {
  return (static_cast<FileTimeTicks>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::int64_t SecondsFromTicks(FileTimeTicks ticks) {
  // Unsigned division rounds toward the past. Zero ticks gives -11644473600.
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
}

std::optional<std::int64_t> WallClockSecondsFromUtcTicks(FileTimeTicks utc, bool localStamps,
                                                         const OffsetAtMoment& offsetAt) {
  // Zero means the file system keeps no creation time.
  if (utc == 0) return std::nullopt;
  if (!localStamps) {
    const std::int64_t seconds = SecondsFromTicks(utc);
    return seconds + offsetAt(seconds);
  }
  const FILETIME utcTime = AsFileTime(utc);
  FILETIME local;
  // FileTimeToLocalFileTime applies the offset in force now.
  if (!FileTimeToLocalFileTime(&utcTime, &local)) return std::nullopt;
  return SecondsFromTicks(TicksOf(local));
}

std::optional<FileTimeTicks> UtcTicksFromWallClockSeconds(std::int64_t wallClock,
                                                          const OffsetAtMoment& offsetAt) {
  if (wallClock < -kEpochDifference || wallClock > kLatestAsked) return std::nullopt;
  const std::int64_t moment = MomentOfWallClock(wallClock, offsetAt);
  // The offset can push a wall-clock time of early 1601 to before 1601, so the moment is checked
  // again.
  if (moment < -kEpochDifference) return std::nullopt;
  return static_cast<FileTimeTicks>(moment + kEpochDifference) * kTicksPerSecond;
}

}  // namespace vidmend
