/*
 * Sorts a path into File, Folder, Special, Virtual or Unknown from stat() alone. OnFileLessSystem
 * marks anything under the system folders, on a mount whose type is listed, or on a file system
 * with a listed statfs magic. The caller builds KnownMounts and SystemFolders and shares them
 * across calls, and a lookup here may make KnownMounts reread the mount table.
 */
#include "entry_kind.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace

bool OnFileLessSystem(const std::string& path, const struct stat& st, KnownMounts& mounts,
                      const SystemFolders& systemFolders) {
  // The system folders need no lookup and go first; the mount table comes next, as only it can
  // tell devtmpfs from tmpfs.
  if (systemFolders.Hold(st)) return true;
  const MountEntry* mount = mounts.Of(major(st.st_dev), minor(st.st_dev));
  if (mount != nullptr && std::find(std::begin(kFileLessTypes), std::end(kFileLessTypes),
                                    mount->fsType) != std::end(kFileLessTypes)) {
    return true;
  }
  struct statfs fs {};
  // Where statfs() fails, the path is taken to hold files.
  if (statfs(path.c_str(), &fs) != 0) return false;
  const auto magic = static_cast<unsigned long>(fs.f_type);
  return std::find(std::begin(kFileLessMagics), std::end(kFileLessMagics), magic) !=
         std::end(kFileLessMagics);
}

SystemFolders SystemFolders::OfThisSystem() {
  SystemFolders system;
  struct stat root {};
  const bool rootKnown = stat("/", &root) == 0;
  for (const char* folder : {"/dev", "/proc", "/sys"}) {
    struct stat st {};
    if (stat(folder, &st) != 0) continue;
    system.folders_.emplace_back(st.st_dev, st.st_ino);
    // A folder's device is listed only where it differs from the root's: a /dev that is a plain
    // folder on the root file system would otherwise make every file there count as held.
    if (rootKnown && st.st_dev != root.st_dev) system.devices_.push_back(st.st_dev);
  }
  return system;
}

bool SystemFolders::Hold(const struct stat& st) const {
  return std::find(devices_.begin(), devices_.end(), st.st_dev) != devices_.end() ||
         std::find(folders_.begin(), folders_.end(), std::make_pair(st.st_dev, st.st_ino)) !=
             folders_.end();
}

EntryKind KindOf(const std::string& path, KnownMounts& mounts,
                 const SystemFolders& systemFolders, std::uint64_t& size, int& error) {
  size = 0;
  error = 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // A name gone since it was listed leads nowhere as well.
    if (errno != ENOENT && errno != ELOOP) error = errno;
    return EntryKind::Unknown;
  }
  const bool folder = S_ISDIR(st.st_mode);
  // FIFOs, sockets and devices are Special before any file-system test, so nothing more is asked
  // of them.
  if (!folder && !S_ISREG(st.st_mode)) return EntryKind::Special;
  if (OnFileLessSystem(path, st, mounts, systemFolders)) {
    return folder ? EntryKind::Virtual : EntryKind::Special;
  }
  if (folder) return EntryKind::Folder;
  // Only a File gets a size; every other kind keeps the 0 set at the start.
  size = static_cast<std::uint64_t>(st.st_size);
  return EntryKind::File;
}

}  // namespace vidmend
