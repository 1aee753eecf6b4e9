// Named temporary files, for file systems that cannot hold an unnamed one.
// Each is held under an exclusive flock() while its copy is written, so that
// a later run can tell the temporaries of a live writer from those that a
// killed one left behind.
#pragma once

#include <string>

namespace vidmend {

class TempJournal;

// Creates an empty, locked temporary file beside finalPath (mode 0666 less
// the umask), listed in journal first where there is one. Returns the
// descriptor and sets tempPath, or -1 with errno; a failed attempt leaves no
// file behind.
int CreateLockedTemporary(const std::string& finalPath, std::string& tempPath,
                          TempJournal* journal);

// Removes the temporaries in folder whose lock no one holds.
void RemoveStaleTemporaries(const std::string& folder);

// Removes the temporary name (relative to the folder dirFd) where no live
// writer holds it and it is this user's regular file. False while it is still
// there; failure then holds the error of a look or removal that failed, 0
// where it stays on purpose (a live writer holds it, another user owns it).
// notOurs, where given, gets what the name is where it holds no temporary of
// this user's ("a symbolic link", "not a regular file", "a file of another
// user"): never removed, and left to the user.
bool RemoveIfStale(int dirFd, const char* name, int& failure, std::string* notOurs = nullptr);

// True while name (relative to the folder dirFd) names the file open as fd.
bool NamesFile(int dirFd, const char* name, int fd);

}  // namespace vidmend
