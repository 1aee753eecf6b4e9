// The recording files of this platform under a name that code shared between
// platforms can use.
#pragma once

#include "recording_file_posix.h"

namespace vidmend {
using NativeRecordingFiles = PosixRecordingFiles;
}  // namespace vidmend
