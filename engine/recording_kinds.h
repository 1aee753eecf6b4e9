// The kinds of recording that camcorders write, known by the extension of
// their files, and those of them that a pass for another extension leaves
// behind: copying nothing from a card that holds recordings says so, with
// the fix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host.h"
#include "vidmend.h"

namespace vidmend {

struct RecordingKind {
  const char* extension;      // as cameras write it
  const char* copyExtension;  // what its copies are best called
};

inline constexpr RecordingKind kRecordingKinds[] = {
    {"MOD", "mpg"},  {"TOD", "m2ts"}, {"MTS", "mts"},
    {"M2TS", "m2ts"}, {"MPG", "mpg"},  {"VOB", "vob"},
};

// Recordings of one known kind below a source folder.
struct RecordingsFound {
  const RecordingKind* kind = nullptr;
  std::string extension;  // as the first file found carries it: "MOD"
  std::uint64_t files = 0;
  // Where they lie, below the source folder ("SD_VIDEO/"); empty where they
  // lie in it or in several of its sub-folders.
  std::string folder;
  bool inSubFolders = false;  // some lie below the source folder itself
};

// The known kind, other than options.fromExtension, with the most recordings
// in options.fromDirectory and all its sub-folders (the target folder left
// out); empty where there are none.
std::optional<RecordingsFound> FindOtherRecordings(FileHost& files, const CopyOptions& options);

// "SD_VIDEO/ holds 5 .MOD recordings", "/media/card/ holds 1 .MOD recording".
std::string HoldsText(const RecordingsFound& found, const std::string& sourceFolder);

// True where the copies' extension should differ from the recordings' own
// for found to be copied well ("-t mpg" for .MOD).
bool NeedsCopyExtension(const RecordingsFound& found);

}  // namespace vidmend
