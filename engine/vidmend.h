// The copy and correction engine: one copy pass over a source folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "host.h"
#include "recording_time.h"

namespace vidmend {

struct PassTally;

// Layout of a date sub-folder's name; any other value counts as 1.
using DateFolderFormat = std::int32_t;
inline constexpr DateFolderFormat kDateYearMonthDay = 1;  // "yyyy-mm-dd"
inline constexpr DateFolderFormat kDateDayMonthYear = 2;  // "dd-mm-yyyy"
inline constexpr DateFolderFormat kDateMonthDayYear = 3;  // "mm-dd-yyyy"
inline constexpr DateFolderFormat kDateCompact = 4;       // "yyyymmdd"

// The inputs of one copy pass.
struct CopyOptions {
  std::string fromDirectory;  // ends with the host's separator
  std::string toDirectory;    // ends with the host's separator
  std::string fromExtension;  // without the dot
  std::string toExtension;    // without the dot
  bool createSubDirs = false;
  bool copyFromSubDirs = false;
  DateFolderFormat dateFormat = kDateYearMonthDay;
  bool overwrite = false;
  // Without overwrite: a copy whose name another file holds takes the first
  // free name of NAME-1.EXT, NAME-2.EXT, ...
  bool keepBoth = false;
  // Which time names and dates each copy.
  TimeFrom timeFrom = TimeFrom::Auto;
  // The aspect that every sequence header of every recording is set to;
  // empty: the one its sidecar tells, where it has a valid one.
  std::optional<DisplayAspect> forcedAspect;
  // Further destinations beside toDirectory, each ending with the host's
  // separator: every recording is read once and copied into each.
  std::vector<std::string> alsoDirectories;
  // Each file of a shot that the camera split across files copied apart,
  // named after its own time, instead of the shot joined into one copy.
  bool keepParts = false;
};

// Every folder a pass copies into: toDirectory, then alsoDirectories.
std::vector<std::string> Destinations(const CopyOptions& options);

// Checks of each copy beyond the copy pass's own.
struct CopyChecks {
  bool hash = false;    // hash what is written (FileReport::hash)
  bool verify = false;  // read each copy back from the storage before it gets
                        // its name; a difference is a failed write (implies hash)
};

// Copies every file of options.fromDirectory whose name carries fromExtension
// (and, with copyFromSubDirs, those of its sub-folders) into toDirectory and
// each of alsoDirectories, correcting the picture format on the way. Returns
// false when the user chose Abort, true otherwise. tally, where given, gets
// what became of each recording.
bool CopyDirectory(const Host& host, const CopyOptions& options,
                   const CopyChecks& checks = {}, PassTally* tally = nullptr);

// folder with separator appended where it does not already end in one.
std::string WithTrailingSeparator(std::string folder, char separator);

// text with its letters A to Z made small: names compared without regard to
// letter case, as a card's file system compares them.
std::string LowerCase(std::string text);

// True where a and b differ in letter case at most.
bool SameAnyCase(const std::string& a, const std::string& b);

}  // namespace vidmend
