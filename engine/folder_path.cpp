/*
 * Folder path and name helpers: a trailing separator, ASCII lower-casing for case-blind compares,
 * and a pass's destinations in order.
 */
#include "vidmend.h"

#include <algorithm>

namespace vidmend {

std::string WithTrailingSeparator(std::string folder, char separator) {
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

std::string LowerCase(std::string text) {
  // Only ASCII A to Z change; every other byte passes through.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return text;
}

bool SameAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

// toDirectory is always first, then alsoDirectories in their order.
std::vector<std::string> Destinations(const CopyOptions& options) {
  std::vector<std::string> folders{options.toDirectory};
  folders.insert(folders.end(), options.alsoDirectories.begin(), options.alsoDirectories.end());
  return folders;
}

}  // namespace vidmend
