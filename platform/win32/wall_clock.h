// Creation times as the copy pass counts them: the local wall-clock fields of
// the moment, counted in seconds since 1970 as if those fields were UTC.
//
// FAT and exFAT cards keep wall-clock fields, which Windows turns into UTC
// with the offset in force now; shifting back by that same offset
// (FileTimeToLocalFileTime) gives the camera's own clock reading whatever the
// season. Volumes that keep UTC (NTFS: a folder of earlier copies) read by the
// zone's rules in force on the file's date instead. A copy's time is always
// the moment its wall clock denotes by the rules of its date.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "calendar_time.h"
#include "host.h"

namespace vidmend {

// 100-nanosecond ticks since 1601-01-01, as a FILETIME holds them.
using FileTimeTicks = std::uint64_t;

FileTimeTicks TicksOf(const FILETIME& time);

// True for the names GetVolumeInformation gives the file systems that keep
// local wall-clock stamps: FAT, FAT32, exFAT and their kin.
bool KeepsLocalStamps(const std::string& fileSystemName);

// Seconds east of UTC that zone's rules for the moment's year put in force
// at a UTC moment (GetTimeZoneInformationForYear where the system knows the
// zone by name, its own fields otherwise).
std::int64_t ZoneOffsetAt(const DYNAMIC_TIME_ZONE_INFORMATION& zone, std::int64_t utcSeconds);
// The rules of this machine's time zone.
OffsetAtMoment LocalZoneOffsets();

// Wall-clock seconds of a creation time in UTC ticks on a volume that keeps
// local stamps or UTC; empty for 0 (the file system keeps no creation time)
// and where the shift fails.
std::optional<std::int64_t> WallClockSecondsFromUtcTicks(FileTimeTicks utc, bool localStamps,
                                                         const OffsetAtMoment& offsetAt);

// The inverse by the zone's rules on its date: UTC ticks of wall-clock seconds
// since 1970; empty for a time before 1601.
std::optional<FileTimeTicks> UtcTicksFromWallClockSeconds(std::int64_t wallClock,
                                                          const OffsetAtMoment& offsetAt);

// Seconds since 1970 of a tick count, rounded towards the past.
std::int64_t SecondsFromTicks(FileTimeTicks ticks);

}  // namespace vidmend
