// Named temporary files, for file systems that cannot hold an unnamed one.
// Each is held under an exclusive flock() while its copy is written, so that
// a later run can tell the temporaries of a live writer from those that a
// killed one left behind.
#pragma once

#include <string>

namespace vidmend {

// Creates an empty, locked temporary file beside finalPath (mode 0666 less
// the umask). Returns the descriptor and sets tempPath, or -1 with errno.
int CreateLockedTemporary(const std::string& finalPath, std::string& tempPath);

// Removes the temporaries in folder whose lock no one holds.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace vidmend
