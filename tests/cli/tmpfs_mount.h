// A small tmpfs mounted on a folder for one test; needs root.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vidmend::testing {

class TmpfsMount {
 public:
  // Mounts a tmpfs with options ("size=256k", "ro", ...) on folder. Check
  // error() before use: it says why the mount could not be made.
  TmpfsMount(const std::string& folder, const std::string& options) : folder_(folder) {
    if (::geteuid() != 0) {
      error_ = "mounting a file system needs root";
    } else if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      error_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (error_.empty() && ::umount(folder_.c_str()) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string error_;
};

}  // namespace vidmend::testing
