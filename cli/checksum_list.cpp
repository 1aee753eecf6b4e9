#include "checksum_list.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vidmend::cli {
namespace {

bool PutOnDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

#ifdef _WIN32
std::FILE* OpenForAppending(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) error = std::strerror(errno);
  return file;
}
#else
constexpr char kNotARegularFile[] = "not a regular file";

// Only a regular file can be the list: opening a FIFO that nobody reads would
// wait for ever, and a device would take the lines to no file at all.
std::FILE* OpenForAppending(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno == ENXIO ? kNotARegularFile : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  const bool statted = fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    error = statted ? kNotARegularFile : std::strerror(errno);
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "ab");
  if (file == nullptr) {
    error = std::strerror(errno);
    close(fd);
  }
  return file;
}
#endif

}  // namespace

std::unique_ptr<ChecksumList> ChecksumList::Open(const std::string& path, std::string& error) {
  std::FILE* file = OpenForAppending(path, error);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<ChecksumList>(new ChecksumList(file));
}

ChecksumList::~ChecksumList() { std::fclose(file_); }

bool ChecksumList::Append(const std::string& hash, const std::string& relativePath,
                          std::string& error) {
  // The list has no way to spell a line break or a leading backslash in a name.
  if (relativePath.find_first_of("\n\r") != std::string::npos || relativePath.empty() ||
      relativePath[0] == '\\') {
    error = "the name cannot be written on one line of the list";
    return false;
  }
  const std::string line = hash + "  " + relativePath + "\n";
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || !PutOnDisk(file_)) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

std::string ListedPath(const std::string& targetPath, const std::string& targetFolder,
                       char separator) {
  std::string path = targetPath.rfind(targetFolder, 0) == 0
                         ? targetPath.substr(targetFolder.size())
                         : targetPath;
  for (char& c : path) {
    if (c == separator) c = '/';
  }
  return path;
}

}  // namespace vidmend::cli
