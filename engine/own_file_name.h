// The hidden files that Vidmend keeps for itself beside and above the copies
// and recordings (temporaries, their journal, kept times) and removes once they
// have served: their names begin with a full stop and carry one mark.
#pragma once

#include <string>

namespace vidmend {

inline constexpr char kOwnFileMark[] = ".vidmend-";

// True for a name that may be one of those files, and so may be removed.
inline bool IsOwnFileName(const std::string& name) {
  return !name.empty() && name[0] == '.' && name.find(kOwnFileMark) != std::string::npos;
}

}  // namespace vidmend
