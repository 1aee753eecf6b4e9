#include "target_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "temp_journal.h"
#include "temp_name.h"
#include "temp_registry.h"

namespace vidmend {
namespace {

constexpr int kLinkAttempts = 100;

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Links the unnamed file fd as path; fails with EEXIST where path exists.
int LinkUnnamed(int fd, const std::string& path) {
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // Linking a descriptor itself needs a privilege; its /proc name does not.
  if (errno != ENOENT && errno != EPERM) return errno;
  const std::string procName = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

int RenameOver(const std::string& from, const std::string& to, bool& replaced,
               const NamingCalls& calls = SystemNamingCalls()) {
  if (calls.rename(from.c_str(), to.c_str()) != 0) return errno;
  replaced = true;
  return 0;
}

int RenameNoReplace(const char* from, const char* to) {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

}  // namespace

const NamingCalls& SystemNamingCalls() {
  static const NamingCalls calls{RenameNoReplace, ::link, ::rename};
  return calls;
}

int OpenUnnamedIn(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Once linked to a temporary name on its way over an existing file, the
  // lock tells other runs that it is not stale.
  flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

bool UnnamedFilesRefused(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int LinkIntoPlace(int fd, const std::string& finalPath, bool overwrite, bool& replaced,
                  TempJournal& journal) {
  replaced = false;
  const int error = LinkUnnamed(fd, finalPath);
  if (error != EEXIST || !overwrite) return error;

  // A link never replaces a file: link under a temporary name, then rename
  // that over the file.
  for (int attempt = 0; attempt < kLinkAttempts; ++attempt) {
    const std::string tempPath = TempPathFor(finalPath);
    JournalLock listed;
    if (!journal.Add(tempPath, listed)) return errno;
    const int linkError = LinkUnnamed(fd, tempPath);
    if (linkError == EEXIST) continue;
    if (linkError != 0) return linkError;
    const int slot = RememberTemporary(tempPath.c_str());
    const int renameError = RenameOver(tempPath, finalPath, replaced);
    if (renameError != 0) unlink(tempPath.c_str());
    ForgetTemporary(slot);
    return renameError;
  }
  return EEXIST;
}

int MoveIntoPlace(const std::string& tempPath, const std::string& finalPath,
                  bool overwrite, bool& replaced, const NamingCalls& calls) {
  replaced = false;
  const auto renameOver = [&] {
    return overwrite ? RenameOver(tempPath, finalPath, replaced, calls) : EEXIST;
  };
  if (calls.renameNoReplace(tempPath.c_str(), finalPath.c_str()) == 0) return 0;
  if (errno == EEXIST) return renameOver();
  if (errno != EINVAL && errno != ENOSYS) return errno;

  // The file system refuses the no-replace flag: a hard link is just as
  // exclusive.
  if (calls.link(tempPath.c_str(), finalPath.c_str()) == 0) {
    unlink(tempPath.c_str());
    return 0;
  }
  if (errno == EEXIST) return renameOver();
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return errno;

  // Neither (some FUSE file systems): test, then rename. Another writer could
  // slip in between; there is nothing more exclusive left to use.
  if (Exists(finalPath)) return renameOver();
  return calls.rename(tempPath.c_str(), finalPath.c_str()) == 0 ? 0 : errno;
}

void RemoveIfStill(const std::string& path, dev_t dev, ino_t ino) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) {
    unlink(path.c_str());
  }
}

int SyncFolderOf(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // Some file systems cannot sync a folder; their entries are then as safe as
  // they get.
  if (fsync(fd) != 0 && errno != EINVAL) error = errno;
  close(fd);
  return error;
}

}  // namespace vidmend
