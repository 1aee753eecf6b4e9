// How far an entry's UTC creation time lies from the wall-clock time that names
// its copy.
#pragma once

#include <cstdint>
#include <optional>

#include "mount_table.h"

namespace vidmend {

// Where the file system keeps local wall-clock stamps (a camera's card): the
// fixed offset, in seconds east, that the kernel subtracted from them to make
// its count, so that adding it back gives the card's fields exactly, whatever
// the season. Empty for a file system that keeps UTC: there the zone rules in
// force on the file's date give its wall clock.
//
// The mount table tells the file system and its options where it knows the
// device; otherwise statfsType (statfs' f_type, 0 for unknown) does:
//   vfat/msdos: "tz=UTC" -> 0, "time_offset=N" -> N minutes, else the kernel's
//               sys_tz (-sysTzMinutesWest minutes);
//   exfat:      "time_offset=N" -> N minutes, else 0;
//   fuseblk:    an exFAT card through FUSE, whose driver subtracts the offset
//               in force now (nowOffsetSeconds).
std::optional<std::int64_t> LocalStampOffset(const MountEntry* mount, long statfsType,
                                             int sysTzMinutesWest,
                                             std::int64_t nowOffsetSeconds);

}  // namespace vidmend
