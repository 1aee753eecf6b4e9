// The state of one directory search of the Windows file host.
#pragma once

#include <windows.h>

#include <string>

#include "win32_file_host.h"

namespace vidmend {

struct Win32FileHost::Search {
  HANDLE find = INVALID_HANDLE_VALUE;
  std::string folder;  // ends with a separator, or is empty
  std::string wildcard;
  WIN32_FIND_DATAA data{};
  bool pending = false;  // data holds an entry not yet delivered
  bool localStamps = false;  // the folder's volume keeps wall-clock stamps (a card)
};

}  // namespace vidmend
