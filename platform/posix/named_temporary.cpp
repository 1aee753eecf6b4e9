#include "named_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "temp_name.h"

namespace vidmend {
namespace {

constexpr int kCreateAttempts = 100;

// True while path names the file open as fd.
bool NamesFile(int dirFd, const char* name, int fd) {
  struct stat named {};
  struct stat open {};
  return fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the temporary name in the folder dirFd when no live writer holds it.
// Only this user's own files go: a file of another user that merely bears
// such a name in a shared folder is left alone.
void RemoveIfStale(int dirFd, const char* name) {
  const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(dirFd, name, fd)) {
    unlinkat(dirFd, name, 0);
  }
  close(fd);
}

}  // namespace

int CreateLockedTemporary(const std::string& finalPath, std::string& tempPath) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    tempPath = TempPathFor(finalPath);
    const int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between the create and the lock another run may have found the file
    // unlocked and removed it: then this attempt starts again.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(AT_FDCWD, tempPath.c_str(), fd)) {
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (IsTempName(entry->d_name)) RemoveIfStale(dirFd, entry->d_name);
  }
  closedir(dir);
}

}  // namespace vidmend
