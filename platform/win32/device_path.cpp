#include "device_path.h"

#include <windows.h>

#include <vector>

namespace vidmend {

bool NamesADevice(const std::string& path) {
  // A path already in the form that bypasses the conversion is taken as given.
  if (path.rfind("\\\\?\\", 0) == 0) return false;
  // The system's own conversion says which names are devices on this version.
  std::vector<char> full(MAX_PATH + 1);
  DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return false;
  return std::string(full.data(), length).rfind("\\\\.\\", 0) == 0;
}

}  // namespace vidmend
