// The file host of this platform under a name that code shared between
// platforms can use.
#pragma once

#include "posix_file_host.h"

namespace vidmend {
using NativeFileHost = PosixFileHost;
}  // namespace vidmend
