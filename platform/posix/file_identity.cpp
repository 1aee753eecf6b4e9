#include "file_identity.h"

#include <linux/magic.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cctype>
#include <memory>

namespace vidmend {
namespace {

constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kFuseMagic = 0x65735546;

std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

// Names on these file systems are compared as their upper-case forms; ASCII
// folding covers the names of recordings.
std::string FoldCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FlipCase(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
  }
  return text;
}

// The kernel may hold a finer modification time for a file it wrote than the
// driver gives for a fresh lookup of it: seconds apart count as the same.
bool SameFileData(const struct stat& a, const struct stat& b) {
  const auto apart = a.st_mtim.tv_sec - b.st_mtim.tv_sec;
  return a.st_mode == b.st_mode && a.st_size == b.st_size && apart >= -2 && apart <= 2;
}

}  // namespace

std::string FileIdOf(dev_t dev, ino_t ino) {
  return std::to_string(dev) + ":" + std::to_string(ino);
}

std::string FileIdentities::Of(const std::string& path) {
  struct stat st {};
  struct statfs fs {};
  if (stat(path.c_str(), &st) != 0 || statfs(path.c_str(), &fs) != 0) return {};
  const std::string device = std::to_string(st.st_dev) + ":";
  const auto magic = static_cast<unsigned long>(fs.f_type);
  if (magic == MSDOS_SUPER_MAGIC || magic == kExfatMagic || magic == kFuseMagic) {
    const std::string real = RealPath(path);
    if (!real.empty() && (magic != kFuseMagic || FuseIgnoresCase(real, st))) {
      return device + FoldCase(real);
    }
  }
  return device + std::to_string(st.st_ino);
}

bool FileIdentities::OnFuseCard(const std::string& path) {
  struct stat st {};
  struct statfs fs {};
  const std::string real = RealPath(path);
  return !real.empty() && stat(real.c_str(), &st) == 0 && statfs(real.c_str(), &fs) == 0 &&
         static_cast<unsigned long>(fs.f_type) == kFuseMagic && FuseIgnoresCase(real, st);
}

// A FUSE file system does not say how it compares names, and may give one file
// a new inode number per spelling. Where the name with its letters' case
// flipped reaches the same data, it ignores case.
bool FileIdentities::FuseIgnoresCase(const std::string& realPath, const struct stat& st) {
  const auto known = fuseIgnoresCase_.find(st.st_dev);
  if (known != fuseIgnoresCase_.end()) return known->second;
  const auto slash = realPath.rfind('/');
  const std::string folder = realPath.substr(0, slash + 1);
  const std::string name = realPath.substr(slash + 1);
  const std::string flipped = FlipCase(name);
  // No letters to tell by, or the root of the mount: ask again later.
  struct stat parent {};
  if (flipped == name || stat(folder.c_str(), &parent) != 0 || parent.st_dev != st.st_dev) {
    return false;
  }
  struct stat other {};
  const bool ignores = stat((folder + flipped).c_str(), &other) == 0 &&
                       SameFileData(st, other);
  fuseIgnoresCase_[st.st_dev] = ignores;
  return ignores;
}

}  // namespace vidmend
