#include "folder_noting_host.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

namespace vidmend::cli {

bool FolderNotingHost::MakeDirectory(const std::string& path) {
  const bool existed = !Identity(path).empty();
  const bool stands = NativeFileHost::MakeDirectory(path);
  if (stands && !existed) made_.push_back(path);
  return stands;
}

void FolderNotingHost::RemoveEmptyFoldersMade() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    // Removing a folder fails where it holds anything: that one stays.
#ifdef _WIN32
    _rmdir(it->c_str());
#else
    rmdir(it->c_str());
#endif
  }
  made_.clear();
}

}  // namespace vidmend::cli
