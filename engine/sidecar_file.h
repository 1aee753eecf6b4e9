// A recording's sidecar read from its file, through either host.
#pragma once

#include <cstdint>
#include <string>

#include "formats/movie_sidecar.h"
#include "host.h"
#include "recording_files.h"

namespace vidmend {

// Reads the sidecar at path through files. A file that cannot be opened or
// read, or is not a regular file, is not valid, with the host's reason.
MovieSidecar ReadMovieSidecar(RecordingFiles& files, const std::string& path);

// The same through the copy pass's host, judged by its size when it is read;
// where it cannot be read, the problem is "cannot be read" with the host's
// code in error.
MovieSidecar ReadMovieSidecar(FileHost& files, const std::string& path);

}  // namespace vidmend
