#include "entry_kind.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <string_view>

namespace vidmend {
namespace {

// File systems that hold no files, by the names the mount table gives them
// and by the magic numbers statfs() gives them. devtmpfs shares its magic
// number with tmpfs and so is known by name only.
constexpr std::string_view kFileLessTypes[] = {
    "proc",     "sysfs",      "devtmpfs",   "devpts",   "cgroup",   "cgroup2",
    "debugfs",  "tracefs",    "securityfs", "pstore",   "bpf",      "configfs",
    "fusectl",  "mqueue",     "hugetlbfs",  "binfmt_misc", "autofs", "efivarfs",
    "selinuxfs", "smackfs",   "nsfs",       "rpc_pipefs", "nfsd",
};

constexpr unsigned long kFileLessMagics[] = {
    PROC_SUPER_MAGIC,  SYSFS_MAGIC,       DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,   TRACEFS_MAGIC,      SECURITYFS_MAGIC,
    PSTOREFS_MAGIC,    BPF_FS_MAGIC,      0x62656570 /* configfs */,
    0x65735543 /* fusectl */, 0x19800202 /* mqueue */, HUGETLBFS_MAGIC, BINFMTFS_MAGIC,
    AUTOFS_SUPER_MAGIC, EFIVARFS_MAGIC,   SELINUX_MAGIC,      SMACK_MAGIC,
    NSFS_MAGIC,        0x67596969 /* rpc_pipefs */, 0x6e667364 /* nfsd */,
};

bool HoldsNoFiles(const std::string& folder, const struct stat& st,
                  const std::vector<MountEntry>& mounts, const SystemFolders& systemFolders) {
  if (systemFolders.Holds(st.st_dev, st.st_ino)) return true;
  const MountEntry* mount = FindMount(mounts, major(st.st_dev), minor(st.st_dev));
  if (mount != nullptr && std::find(std::begin(kFileLessTypes), std::end(kFileLessTypes),
                                    mount->fsType) != std::end(kFileLessTypes)) {
    return true;
  }
  struct statfs fs {};
  if (statfs(folder.c_str(), &fs) != 0) return false;
  const auto magic = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kFileLessMagics), std::end(kFileLessMagics), magic) !=
         std::end(kFileLessMagics);
}

}  // namespace

SystemFolders SystemFolders::OfThisSystem() {
  SystemFolders system;
  for (const char* folder : {"/dev", "/proc", "/sys"}) {
    struct stat st {};
    if (stat(folder, &st) == 0) system.folders_.emplace_back(st.st_dev, st.st_ino);
  }
  return system;
}

bool SystemFolders::Holds(dev_t dev, ino_t ino) const {
  return std::find(folders_.begin(), folders_.end(), std::make_pair(dev, ino)) !=
         folders_.end();
}

EntryKind KindOf(const std::string& path, const std::vector<MountEntry>& mounts,
                 const SystemFolders& systemFolders, std::uint64_t& size) {
  size = 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return EntryKind::Unknown;
  if (S_ISREG(st.st_mode)) {
    size = static_cast<std::uint64_t>(st.st_size);
    return EntryKind::File;
  }
  if (!S_ISDIR(st.st_mode)) return EntryKind::Special;
  return HoldsNoFiles(path, st, mounts, systemFolders) ? EntryKind::Virtual
                                                       : EntryKind::Folder;
}

}  // namespace vidmend
