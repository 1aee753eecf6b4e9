// The file host of this platform under a name that code shared between
// platforms can use.
#pragma once

#include "win32_file_host.h"

namespace vidmend {
using NativeFileHost = Win32FileHost;
}  // namespace vidmend
