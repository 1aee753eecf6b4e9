// The recording files of this platform under a name that code shared between
// platforms can use.
#pragma once

#include "recording_file_win32.h"

namespace vidmend {
using NativeRecordingFiles = Win32RecordingFiles;
}  // namespace vidmend
