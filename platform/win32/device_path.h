// Windows takes a file name such as "nul.mpg" or "COM1.mpg" in any folder for
// a device (older versions even with an extension). Such a path is never
// opened as a recording nor given to a copy.
#pragma once

#include <string>

namespace vidmend {

// True when the system resolves path to a device rather than to a file.
bool NamesADevice(const std::string& path);

}  // namespace vidmend
