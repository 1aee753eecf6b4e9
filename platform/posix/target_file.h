// A copy is written under a temporary dot-name beside its final name and moved
// there only when complete, so no half copy ever bears the name.
#pragma once

#include <string>

namespace vidmend {

// Creates an empty temporary file in the folder of finalPath (mode 0666 less
// the umask, as any new file). Returns the descriptor and sets tempPath, or -1
// with errno.
int CreateTempBeside(const std::string& finalPath, std::string& tempPath);

// Moves tempPath to finalPath. Without overwrite the move fails with EEXIST
// where finalPath exists; with it an existing file is replaced. 0 or the errno.
int MoveIntoPlace(const std::string& tempPath, const std::string& finalPath,
                  bool overwrite);

// Puts the folder entry of path on disk. 0 or the errno.
int SyncFolderOf(const std::string& path);

// The folder part of path ("." where there is none).
std::string FolderOf(const std::string& path);

}  // namespace vidmend
