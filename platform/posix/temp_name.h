// The names of the temporary files that copies are written under where a file
// system cannot hold an unnamed file: ".NAME.vidmend-XXXXXX" beside the copy's
// name, or ".vidmend-XXXXXX" where that would be too long.
#pragma once

#include <string>

namespace vidmend {

// A fresh temporary path for a copy that will be named finalPath.
std::string TempPathFor(const std::string& finalPath);

// True for a name that TempPathFor() makes.
bool IsTempName(const std::string& name);

// The folder part of path ("." where there is none).
std::string FolderOf(const std::string& path);

}  // namespace vidmend
