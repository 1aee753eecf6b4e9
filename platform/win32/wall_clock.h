// Creation times as the copy pass counts them: the local wall-clock fields of
// the moment, counted in seconds since 1970 as if those fields were UTC.
//
// A FILETIME creation time (UTC) is shifted by the offset in force now
// (FileTimeToLocalFileTime). For FAT and exFAT cards, whose times are stored as
// wall-clock fields and turned into UTC with that same current offset, this
// gives back the camera's own clock reading whatever the season.
#pragma once

#include <cstdint>
#include <optional>

#include "host.h"

namespace vidmend {

// 100-nanosecond ticks since 1601-01-01, as a FILETIME holds them.
using FileTimeTicks = std::uint64_t;

// Wall-clock seconds of a creation time in UTC ticks; empty for 0 (the file
// system keeps no creation time) and where the shift fails.
std::optional<std::int64_t> WallClockSecondsFromUtcTicks(FileTimeTicks utc);

// The inverse: UTC ticks of wall-clock seconds since 1970; empty for a time
// before 1601 and where the shift fails.
std::optional<FileTimeTicks> UtcTicksFromWallClockSeconds(std::int64_t wallClock);

// Seconds since 1970 of a tick count, rounded towards the past.
std::int64_t SecondsFromTicks(FileTimeTicks ticks);

}  // namespace vidmend
