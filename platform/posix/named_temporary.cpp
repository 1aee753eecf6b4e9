#include "named_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "temp_journal.h"
#include "temp_name.h"

namespace vidmend {
namespace {

constexpr int kCreateAttempts = 100;

}  // namespace

bool NamesFile(int dirFd, const char* name, int fd) {
  struct stat named {};
  struct stat open {};
  return fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Only this user's own files go: a file of another user that merely bears
// such a name in a shared folder is left alone.
bool RemoveIfStale(int dirFd, const char* name, int& failure, std::string* notOurs) {
  failure = 0;
  const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    if (errno == ELOOP && notOurs != nullptr) {
      *notOurs = "a symbolic link";
      return false;
    }
    failure = errno;
    return false;
  }
  struct stat st {};
  bool gone = false;
  if (fstat(fd, &st) != 0) {
    failure = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    if (notOurs != nullptr) {
      *notOurs = !S_ISREG(st.st_mode) ? "not a regular file" : "a file of another user";
    }
  } else {
    errno = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) failure = errno;
    } else if (NamesFile(dirFd, name, fd)) {
      gone = unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
      if (!gone) failure = errno;
    } else if (errno == ENOENT) {
      gone = true;  // removed by another run meanwhile
    } else {
      failure = errno;  // 0 where the name went to another file meanwhile
    }
  }
  close(fd);
  return gone;
}

int CreateLockedTemporary(const std::string& finalPath, std::string& tempPath,
                          TempJournal* journal) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    tempPath = TempPathFor(finalPath);
    JournalLock listed;
    if (journal != nullptr && !journal->Add(tempPath, listed)) return -1;
    const int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (NamesFile(AT_FDCWD, tempPath.c_str(), fd)) return fd;
      // Between the create and the lock another run found the file unlocked
      // and removed it: this attempt starts again.
      close(fd);
      continue;
    }
    // A file system that cannot lock: the file goes again, and the reason
    // is told.
    const int error = errno;
    if (error == EWOULDBLOCK) {
      close(fd);  // another run is testing it right now, and removes it
      continue;
    }
    if (NamesFile(AT_FDCWD, tempPath.c_str(), fd)) unlink(tempPath.c_str());
    close(fd);
    errno = error;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    int failure = 0;
    // One that stays is removed by the sweep of the journal that lists it.
    if (IsTempName(entry->d_name)) RemoveIfStale(dirFd, entry->d_name, failure);
  }
  closedir(dir);
}

}  // namespace vidmend
