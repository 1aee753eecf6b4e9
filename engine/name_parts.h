// A file's name without its last extension, as a pass compares names.
#pragma once

#include <string>

namespace vidmend {

inline std::string BaseName(const std::string& name) { return name.substr(0, name.rfind('.')); }

}  // namespace vidmend
