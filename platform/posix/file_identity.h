// Identities of files and folders: the same for every path that reaches one,
// links and, on file systems that ignore case, the case of its names included.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <string>

namespace vidmend {

// The id of the file dev:ino, as a search delivers it to tell later that an
// opened file is the one it saw.
std::string FileIdOf(dev_t dev, ino_t ino);

class FileIdentities {
 public:
  // Empty, with errno, where path cannot be reached.
  std::string Of(const std::string& path);

  // True where path lies on a FUSE file system that ignores case: a FAT or
  // exFAT card, whose driver may report a time it was given even where the
  // card cannot hold it.
  bool OnFuseCard(const std::string& path);

 private:
  bool FuseIgnoresCase(const std::string& realPath, const struct stat& st);

  // Learnt per FUSE device from the first name that shows it.
  std::map<dev_t, bool> fuseIgnoresCase_;
};

}  // namespace vidmend
