// A copy is written where no one sees it and given its name only when
// complete, so no half copy ever bears the name: unnamed (O_TMPFILE) where the
// file system allows it, else under a locked temporary dot-name beside it.
#pragma once

#include <sys/types.h>

#include <string>

namespace vidmend {

// Opens a new unnamed file in folder, locked like a named temporary, or -1
// with errno.
int OpenUnnamedIn(const std::string& folder);

// True where OpenUnnamedIn failed only because the file system (or the kernel)
// has no unnamed files.
bool UnnamedFilesRefused(int error);

class TempJournal;

// Gives the unnamed file fd the name finalPath. Without overwrite it fails
// with EEXIST where finalPath exists; with it an existing file is replaced
// (by way of a temporary name, listed in journal first), and replaced says
// so. 0 or the errno.
int LinkIntoPlace(int fd, const std::string& finalPath, bool overwrite, bool& replaced,
                  TempJournal& journal);

// The calls that give a named temporary its name; tests put refusing ones in
// their place. Each returns 0 or -1 with errno.
struct NamingCalls {
  int (*renameNoReplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
  int (*rename)(const char* from, const char* to);
};
const NamingCalls& SystemNamingCalls();

// Moves the named temporary tempPath to finalPath, by the same rules.
int MoveIntoPlace(const std::string& tempPath, const std::string& finalPath,
                  bool overwrite, bool& replaced,
                  const NamingCalls& calls = SystemNamingCalls());

// Removes path where it still names the file dev:ino.
void RemoveIfStill(const std::string& path, dev_t dev, ino_t ino);

// Puts the folder entry of path on disk. 0 or the errno.
int SyncFolderOf(const std::string& path);

}  // namespace vidmend
