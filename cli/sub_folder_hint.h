// The hints for a pass that met no file: in the folder it was given while its
// sub-folders hold some ("7 in sub-folders: add -r"), or of its extension while
// the source holds recordings of another kind.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"
#include "vidmend.h"

namespace vidmend::cli {

// The files a pass over options would take with its sub-folders walked too.
std::uint64_t FilesInSubFolders(FileHost& files, CopyOptions options);

// "7 in sub-folders: add -r"; empty for none.
std::string SubFolderHint(std::uint64_t filesInSubFolders);

// For a pass over options that met no file: "0 files copied. SD_VIDEO/ holds
// 5 .MOD recordings: add -e MOD -t mpg -r" where the source holds recordings
// of another known kind; empty where it holds none.
std::string OtherRecordingsLine(FileHost& files, const CopyOptions& options);

}  // namespace vidmend::cli
