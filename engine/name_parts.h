// Parts of a file's name as a pass compares them: without its last extension,
// and in lower case where letter case is not to count.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace vidmend {

inline std::string BaseName(const std::string& name) { return name.substr(0, name.rfind('.')); }

inline std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace vidmend
