#include "target_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace vidmend {
namespace {

constexpr char kTempMarker[] = ".vidmend-";
constexpr int kSuffixLength = 6;
constexpr int kCreateAttempts = 100;

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof(kChars) - 2);
  std::string suffix;
  for (int i = 0; i < kSuffixLength; ++i) suffix += kChars[pick(generator)];
  return suffix;
}

// The name of the temporary file without its random suffix.
std::string TempStem(const std::string& finalPath) {
  const std::string base = BaseNameOf(finalPath);
  std::string folder = FolderOf(finalPath);
  if (folder != "/") folder += '/';
  std::string name = "." + base + kTempMarker;
  // A long final name would make the temporary one too long for the folder.
  if (name.size() + kSuffixLength > NAME_MAX) name = kTempMarker;
  return folder + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int CreateTempBeside(const std::string& finalPath, std::string& tempPath) {
  const std::string stem = TempStem(finalPath);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    tempPath = stem + RandomSuffix();
    const int fd =
        open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int MoveIntoPlace(const std::string& tempPath, const std::string& finalPath,
                  bool overwrite) {
  if (overwrite) return rename(tempPath.c_str(), finalPath.c_str()) == 0 ? 0 : errno;

  if (renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, finalPath.c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;

  // The file system refuses the no-replace flag: a hard link is just as
  // exclusive.
  if (link(tempPath.c_str(), finalPath.c_str()) == 0) {
    unlink(tempPath.c_str());
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return errno;

  // Neither (some FUSE file systems): test, then rename. Another writer could
  // slip in between; there is nothing more exclusive left to use.
  if (Exists(finalPath)) return EEXIST;
  return rename(tempPath.c_str(), finalPath.c_str()) == 0 ? 0 : errno;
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
