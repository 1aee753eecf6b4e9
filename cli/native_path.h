// A path that the program holds as text, for the path library. On Windows the
// program's text is UTF-8 (its code page, by its manifest), which the library
// would read from a narrow string in another code page; elsewhere the bytes
// are the path.
#pragma once

#include <filesystem>
#include <string>

namespace vidmend::cli {

inline std::filesystem::path NativePath(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

}  // namespace vidmend::cli
