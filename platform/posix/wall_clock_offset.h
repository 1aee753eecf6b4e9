// How far an entry's UTC creation time lies from the wall-clock time that names
// its copy.
#pragma once

#include <cstdint>

#include "mount_table.h"

namespace vidmend {

// Seconds to add to a file's creation time (UTC) to get its wall-clock seconds.
//
// FAT and exFAT keep wall-clock fields; the kernel made a count of them by
// subtracting one fixed offset per mount, never daylight saving. That offset is
// added back, which gives the card's fields exactly, whatever the season:
//   vfat/msdos: "tz=UTC" -> 0, "time_offset=N" -> N minutes, else the kernel's
//               sys_tz (-sysTzMinutesWest minutes);
//   exfat:      "time_offset=N" -> N minutes, else 0.
// Every other file system (or no known mount) keeps UTC: the offset from UTC in
// force now is added, whatever it was on the file's date.
std::int64_t WallClockOffset(const MountEntry* mount, int sysTzMinutesWest,
                             std::int64_t nowOffsetSeconds);

}  // namespace vidmend
