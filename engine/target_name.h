// Names of the copies and their date sub-folders.
#pragma once

#include <optional>
#include <string>

#include "host.h"
#include "vidmend.h"

namespace vidmend {

// Base name of a copy: the dated form "yyyymmdd-hhmmss." + toExtension, or a
// source name that begins with two digits and is longer than 12 characters,
// with its last extension replaced. Without calendar fields the source name is
// kept, its extension replaced.
std::string MakeTargetName(const std::string& sourceName,
                           const std::optional<CalendarTime>& created,
                           const std::string& toExtension);

// Name of the date folder cut from the first eight characters of baseName.
std::string DateFolderName(const std::string& baseName, DateFolderFormat format);

// Appends the name of the date folder cut from datedName to targetPath,
// creates that folder, and appends the separator. False where the folder
// could not be made.
bool MakeDateFolder(FileHost& files, std::string& targetPath,
                    const std::string& datedName, DateFolderFormat format);

struct TargetPath {
  std::string baseName;
  std::string path;
  // The date folder where it could not be made: it is made again before the
  // copy is created.
  std::string folderNotMade;
  // Why it could not be made: asked about before it is tried again.
  ErrorCode folderError = 0;
  // False where the entry has no time that a copy's name can carry.
  bool recordingTime = false;
};

// The copy's base name and full path for one source entry, making its date
// folder on the way where one is asked for: cut from a base name that begins
// with a date, else made of the recording day where there is one.
TargetPath BuildTargetPath(FileHost& files, const CopyOptions& options,
                           const FindEntry& entry);

// The same for a recording whose time, as wall-clock fields, is created
// (its sidecar's, say) rather than the entry's own.
TargetPath BuildTargetPath(FileHost& files, const CopyOptions& options,
                           const FindEntry& entry, std::optional<CalendarTime> created);

// The entry's own creation time as wall-clock fields; empty where it has none.
std::optional<CalendarTime> EntryLocalTime(const FileHost& files, const FindEntry& entry);

}  // namespace vidmend
