// The hints for a pass that met no file: in the folder it was given while its
// sub-folders hold some ("7 in sub-folders: add -r"), or of its extension while
// the source holds recordings of another kind.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"
#include "vidmend.h"

namespace vidmend::cli {

struct FilesBelow {
  std::uint64_t files = 0;
  bool whole = true;  // false where the look stopped before the end of the tree
};

// The files a pass over options would take with its sub-folders walked too.
// The look ends after as many folders as a card holds, so that a whole disk
// given as the source is not walked for a hint.
FilesBelow FilesInSubFolders(FileHost& files, CopyOptions options);

// "7 in sub-folders: add -r", or "7 or more in sub-folders: add -r" where the
// look stopped early; empty for none.
std::string SubFolderHint(const FilesBelow& below);

// For a pass over options that met no file: "0 files copied. SD_VIDEO/ holds
// 5 .MOD recordings: add -e MOD -t mpg -r" where the source holds recordings
// of another known kind; empty where it holds none.
std::string OtherRecordingsLine(FileHost& files, const CopyOptions& options);

}  // namespace vidmend::cli
