#include "vidmend.h"

namespace vidmend {

std::string WithTrailingSeparator(std::string folder, char separator) {
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

std::vector<std::string> Destinations(const CopyOptions& options) {
  std::vector<std::string> folders{options.toDirectory};
  folders.insert(folders.end(), options.alsoDirectories.begin(), options.alsoDirectories.end());
  return folders;
}

}  // namespace vidmend
