// The state of one directory search of the POSIX host.
#pragma once

#include <dirent.h>

#include "search_pattern.h"

namespace vidmend {

struct DirectorySearch {
  DIR* dir = nullptr;
  SearchPattern pattern;
  // Read once per search: it rarely changes while a folder is listed.
  int sysTzMinutesWest = 0;

  DirectorySearch() = default;
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  ~DirectorySearch() {
    if (dir != nullptr) closedir(dir);
  }
};

}  // namespace vidmend
