// The hint for a pass that met no file in the folder it was given while its
// sub-folders hold some: "7 in sub-folders: add -r".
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

}  // namespace vidmend::cli
