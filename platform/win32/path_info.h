// What the file system tells of a file or folder without reading from it.
#pragma once

#include <windows.h>

#include <string>

namespace vidmend {

struct PathInfo {
  DWORD type = FILE_TYPE_UNKNOWN;  // FILE_TYPE_DISK for a file or folder on disk
  BY_HANDLE_FILE_INFORMATION info{};
};

// The file or folder at path, links followed, opened for its attributes only.
// False with the system's reason in GetLastError().
bool QueryPath(const std::string& path, PathInfo& result);

}  // namespace vidmend
