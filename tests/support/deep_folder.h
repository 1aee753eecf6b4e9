// A chain of folders whose path is longer than the system lets any path call
// take (PATH_MAX): made, filled and removed through folder descriptors only.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace vidmend::testing {

class DeepFolder {
 public:
  // Folders with names of 200 characters below base until the chain's path
  // is longer than PATH_MAX.
  explicit DeepFolder(const std::string& base) : base_(base) {
    const std::string name(200, 'd');
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t length = base.size();
    while (fd >= 0 && length <= PATH_MAX) {
      mkdirat(fd, name.c_str(), 0755);
      const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
      length += 1 + name.size();
      ++levels_;
    }
    if (fd >= 0) close(fd);
  }
  ~DeepFolder() {
    const int fd = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    RemoveAt(fd, std::string(200, 'd'));
    close(fd);
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // Writes a file into the deepest folder with that modification time.
  bool WriteFile(const std::string& name, const std::string& bytes, time_t modified) const {
    const int folder = OpenDeepest();
    if (folder < 0) return false;
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) ==
                                  static_cast<ssize_t>(bytes.size());
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    written = written && futimens(fd, times) == 0;
    if (fd >= 0) close(fd);
    close(folder);
    return written;
  }

 private:
  int OpenDeepest() const {
    const std::string name(200, 'd');
    int fd = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < levels_; ++level) {
      const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
    }
    return fd;
  }

  // Removes name in folder with everything below it.
  static void RemoveAt(int folder, const std::string& name) {
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      DIR* dir = fdopendir(fd);
      if (dir == nullptr) {
        close(fd);
      } else {
        while (const dirent* entry = readdir(dir)) {
          const std::string inner = entry->d_name;
          if (inner == "." || inner == "..") continue;
          if (unlinkat(dirfd(dir), inner.c_str(), 0) != 0) RemoveAt(dirfd(dir), inner);
        }
        closedir(dir);
      }
    }
    unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }

  std::string base_;
  int levels_ = 0;
};

}  // namespace vidmend::testing
