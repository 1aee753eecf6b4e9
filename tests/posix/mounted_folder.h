// A small file system mounted on a fresh folder for one test: a tmpfs, or an
// image made by mkfs on a loop device (mounted by the kernel, or by a FUSE
// driver). Needs root and the tools; Reason() says why it could not be had,
// and the test then skips.
#pragma once

#include <string>
#include <vector>

#include "scratch_folder.h"

namespace vidmend::testing {

class MountedFolder {
 public:
  // A tmpfs of sizeKib KiB.
  explicit MountedFolder(int sizeKib);
  // An image of sizeMib MiB made by mkfs (e.g. {"mkfs.ext4", "-I", "128"})
  // and mounted with mountCommand (e.g. "mount" or "mount.exfat-fuse").
  MountedFolder(const std::vector<std::string>& mkfs, int sizeMib,
                const std::string& mountCommand = "mount");

  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;
  ~MountedFolder();

  bool Mounted() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }
  const std::string& path() const { return mountPoint_; }
  std::string operator/(const std::string& relative) const {
    return mountPoint_ + "/" + relative;
  }
  // Mounts it again read-only; false where that fails.
  bool RemountReadOnly();

 private:
  void MountImage(const std::vector<std::string>& mkfs, int sizeMib,
                  const std::string& mountCommand);

  ScratchFolder scratch_;
  std::string mountPoint_;
  std::string loopDevice_;
  std::string reason_;
  bool mounted_ = false;
};

// Runs command (through the shell) and says whether it exited with 0.
bool RunQuietly(const std::string& command);

}  // namespace vidmend::testing
