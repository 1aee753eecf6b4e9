#include "vidmend.h"

namespace vidmend {

std::string WithTrailingSeparator(std::string folder, char separator) {
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

}  // namespace vidmend
