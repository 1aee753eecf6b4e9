// forgetful_fs: a FUSE file system in memory that keeps, beside what the
// programs see, what a disk would still hold after a power cut (see
// forgetful_tree.h). It serves one folder, single-threaded, in the
// foreground:
//
//   forgetful_fs [--from FOLDER | --state FILE --blobs FOLDER] [--record FOLDER]
//                [--no-xattrs] [--no-rename-flags] [--no-links] MOUNTPOINT
//
// --from loads a real folder, --state a state file written by --record; all
// of it counts as flushed. --record FOLDER writes, after every operation that
// changes the tree or puts part of it on the disk, a line "N operation path
// FLUSHED NAMES_FIRST" to FOLDER/operations, where FLUSHED and NAMES_FIRST
// name the state files in FOLDER/states of the two disk states a power cut
// right after that operation leaves (equal states share a file; file bytes
// are in FOLDER/blobs). The --no-* switches refuse extended attributes
// (ENOTSUP), rename flags (EINVAL) or hard links (EPERM), as some file
// systems do.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "forgetful_tree.h"

namespace vidmend::testing {
namespace {

// The whole served state. It holds the tree, the command-line switches, and for --record the
// operations file, the state-text map and the line counter. Every FUSE callback reaches it through
// the global served, which main sets before fuse_main starts.
struct Served {
  ForgetfulTree tree;
  bool xattrs = true;
  bool renameFlags = true;
  bool hardLinks = true;
  std::string record;  // empty: nothing is recorded
  std::ofstream operations;
  // Keyed by the full state text, so a state already seen reuses its file number instead of
  // writing a second file.
  std::map<std::string, int> states;  // each state's text, and its file's number
  // Numbers the lines in the operations file; the mount line written in main takes number 1.
  long count = 0;
};

// Points at main's static Served; callbacks run only after main sets it.
Served* served = nullptr;

// Returns the number of the file in record/states that holds text, writing the file only the first
// time that text appears. Numbers follow first appearance: 1, 2, 3. When the Flushed and
// NamesFirst states of one operation are equal, both columns name the same number.
std::string StateFile(const std::string& text) {
  const auto known = served->states.find(text);
  if (known != served->states.end()) return std::to_string(known->second);
  // Taken before the insertion, so the first state gets 1.
  const int number = static_cast<int>(served->states.size()) + 1;
  served->states[text] = number;
  std::ofstream(served->record + "/states/" + std::to_string(number)) << text;
  return std::to_string(number);
}

// Called after each operation that changed the tree or flushed part of it.
int Done(const char* operation, const std::string& what, int result = 0) {
  // A failed operation changed nothing, so it writes no line, and its negative errno goes back to
  // FUSE unchanged. Without --record, Done only passes result through.
  if (result < 0 || served->record.empty()) return result;
  ++served->count;
  // std::endl flushes, so each line is in the file before the next operation, even if the process
  // is killed.
  served->operations << served->count << " " << operation << " " << EscapedName(what) << " "
                     << StateFile(served->tree.StateText(DiskState::Flushed)) << " "
                     << StateFile(served->tree.StateText(DiskState::NamesFirst)) << std::endl;
  return result;
}

// The node an operation is about: its open file, else its path.
Node* NodeOf(const char* path, const fuse_file_info* fi, int& error) {
  // fh holds a NodeId set by Create, Open or OpenDir, and 0 means none. Because nullpath_ok may
  // leave path null for an open file, the handle is tried first.
  if (fi != nullptr && fi->fh != 0) return &served->tree.At(fi->fh);
  // With neither a handle nor a path, the operation fails with ENOENT.
  const long found = path != nullptr ? served->tree.Find(path) : -ENOENT;
  if (found < 0) {
    error = static_cast<int>(found);
    return nullptr;
  }
  return &served->tree.At(static_cast<NodeId>(found));
}

void* Init(fuse_conn_info*, fuse_config* config) {
  // Every look-up and every attribute comes from here: nothing is cached,
  // and an open file that loses its last name stays as it is.
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  // The kernel reports node ids as inode numbers, so hard links to one node show the same inode.
  config->use_ino = 1;
  // Operations on open files may get a null path; handlers here either check for null or use the
  // handle.
  config->nullpath_ok = 1;
  config->hard_remove = 1;
  return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  *st = {};
  st->st_ino = node->id;
  st->st_mode = node->mode;
  // Folders always report one link; other nodes report their link count, so hard links show in
  // st_nlink.
  st->st_nlink = S_ISDIR(node->mode) ? 1 : node->links;
  st->st_uid = getuid();
  st->st_gid = getgid();
  st->st_size = static_cast<off_t>(node->seen.bytes.size());
  st->st_blksize = 4096;
  // Counts 512-byte units, rounded up: 1 byte gives 1 block, 513 bytes give 2.
  st->st_blocks = (st->st_size + 511) / 512;
  // Sizes and file times come from the seen side, what programs see; ctime comes from the node's
  // changed field.
  st->st_mtim = node->seen.modified;
  st->st_atim = node->seen.accessed;
  st->st_ctim = node->changed;
  return 0;
}

int ReadLink(const char* path, char* buffer, size_t size) {
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  if (!S_ISLNK(node->mode)) return -EINVAL;
  const std::string& target = node->seen.bytes;
  // Leaves room for the terminating NUL. A 10-byte target with size 5 copies 4 bytes plus NUL.
  // FUSE readlink returns 0 on success, not a length.
  const size_t length = std::min(size - 1, target.size());
  std::memcpy(buffer, target.data(), length);
  buffer[length] = '\0';
  return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  if (!S_ISDIR(node->mode)) return -ENOTDIR;
  // Stores the folder's id so that ReadDir finds it even when given a null path.
  fi->fh = node->id;
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
            fuse_readdir_flags) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  // "." and ".." come first, then the entries in the order node->entries holds them; no offsets
  // are passed, so the whole listing goes in one call.
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const auto& entry : node->entries) {
    fill(buffer, entry.first.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  // A negative result is an errno from the tree.
  const long made = served->tree.MakeFile(path, mode);
  if (made < 0) return static_cast<int>(made);
  fi->fh = static_cast<NodeId>(made);
  return Done("create", path);
}

int Open(const char* path, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  if (S_ISDIR(node->mode)) return -EISDIR;
  fi->fh = node->id;
  // Only a non-empty file is truncated, so opening an empty file with O_TRUNC records no
  // operation.
  if ((fi->flags & O_TRUNC) != 0 && !node->seen.bytes.empty()) {
    served->tree.Truncate(*node, 0);
    return Done("truncate", path);
  }
  return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  const std::string& bytes = node->seen.bytes;
  // A read at or past the end returns 0 bytes, meaning end of file.
  if (static_cast<size_t>(offset) >= bytes.size()) return 0;
  const size_t length = std::min(size, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, length);
  return static_cast<int>(length);
}

int Write(const char* path, const char* data, size_t size, off_t offset, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  served->tree.Write(*node, data, size, offset);
  // The tree's write is not checked, and the full size is always reported as written.
  Done("write", path != nullptr ? path : "(unnamed)");
  return static_cast<int>(size);
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  served->tree.Truncate(*node, size);
  return Done("truncate", path != nullptr ? path : "(unnamed)");
}

// Maps the special nanosecond values of utimensat: UTIME_NOW becomes the current time, UTIME_OMIT
// keeps the old time, and any other value is used as given.
timespec TimeOf(const timespec& asked, const timespec& now, const timespec& kept) {
  if (asked.tv_nsec == UTIME_NOW) return now;
  if (asked.tv_nsec == UTIME_OMIT) return kept;
  return asked;
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Null times means both times become now, as with utimensat given a null array.
  const timespec asked[2] = {times != nullptr ? times[0] : timespec{0, UTIME_NOW},
                             times != nullptr ? times[1] : timespec{0, UTIME_NOW}};
  node->seen.accessed = TimeOf(asked[0], now, node->seen.accessed);
  node->seen.modified = TimeOf(asked[1], now, node->seen.modified);
  // Any time change also sets ctime to now.
  node->changed = now;
  return Done("utimens", path != nullptr ? path : "(unnamed)");
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  // Keeps the file-type bits and takes only the permission, setuid, setgid and sticky bits from
  // mode.
  node->mode = (node->mode & S_IFMT) | (mode & 07777);
  // Only for a folder is the new mode copied into seen.mode as well.
  if (S_ISDIR(node->mode)) node->seen.mode = node->mode;
  return Done("chmod", path != nullptr ? path : "(unnamed)");
}

// Ownership changes succeed and are ignored; GetAttr always reports the serving process's uid and
// gid.
int ChangeOwner(const char*, uid_t, gid_t, fuse_file_info*) { return 0; }

int MakeFolder(const char* path, mode_t mode) {
  // The tree's result goes through Done, so a failure returns its errno without a line.
  return Done("mkdir", path, served->tree.MakeFolder(path, mode));
}

int Unlink(const char* path) { return Done("unlink", path, served->tree.Remove(path, false)); }

int RemoveFolder(const char* path) { return Done("rmdir", path, served->tree.Remove(path, true)); }

int Symlink(const char* target, const char* path) {
  return Done("symlink", path, served->tree.MakeLink(path, target));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  // With --no-rename-flags, any flag fails with EINVAL. Otherwise RENAME_NOREPLACE is the only
  // flag accepted, and RENAME_EXCHANGE or any other flag fails the same way.
  if (flags != 0 && !served->renameFlags) return -EINVAL;
  if ((flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) != 0) return -EINVAL;
  const bool noReplace = (flags & RENAME_NOREPLACE) != 0;
  // The recorded name tells the two kinds apart, and the path field holds both names separated by
  // a space.
  return Done(noReplace ? "rename-noreplace" : "rename", std::string(from) + " " + to,
              served->tree.Rename(from, to, noReplace));
}

int Link(const char* from, const char* to) {
  if (!served->hardLinks) return -EPERM;
  return Done("link", std::string(from) + " " + to, served->tree.HardLink(from, to));
}

int Sync(const char* path, int, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  // fsync puts the file's bytes into the disk states. When recording, those bytes are also saved
  // under record/blobs, where the state files' file bytes are kept.
  served->tree.FlushFile(*node);
  if (!served->record.empty()) served->tree.KeepBlob(*node, served->record + "/blobs");
  return Done("fsync", path != nullptr ? path : "(unnamed)");
}

int SyncFolder(const char* path, int, fuse_file_info* fi) {
  int error = 0;
  Node* node = NodeOf(path, fi, error);
  if (node == nullptr) return error;
  // fsyncdir does the same for the folder's entries.
  served->tree.FlushFolder(*node);
  return Done("fsyncdir", path != nullptr ? path : "(unnamed)");
}

int StatFs(const char*, struct statvfs* st) {
  *st = {};
  st->f_bsize = st->f_frsize = 4096;
  // Reports a fixed, empty 4 GiB (2^20 blocks of 4096 bytes), 2^20 free inodes and names up to 255
  // bytes.
  st->f_blocks = st->f_bfree = st->f_bavail = 1 << 20;
  st->f_files = st->f_ffree = 1 << 20;
  st->f_namemax = 255;
  return 0;
}

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags) {
  if (!served->xattrs) return -ENOTSUP;
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  auto& xattrs = node->seen.xattrs;
  // XATTR_CREATE fails if the attribute exists, and XATTR_REPLACE fails if it does not; with
  // neither flag, the value is set either way.
  if ((flags & XATTR_CREATE) != 0 && xattrs.count(name)) return -EEXIST;
  if ((flags & XATTR_REPLACE) != 0 && !xattrs.count(name)) return -ENODATA;
  // Built from exactly size bytes, so binary values with NULs survive.
  xattrs[name] = std::string(value, size);
  return Done("setxattr", path);
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
  if (!served->xattrs) return -ENOTSUP;
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  const auto found = node->seen.xattrs.find(name);
  if (found == node->seen.xattrs.end()) return -ENODATA;
  // A size of 0 asks only for the length, as getxattr callers do before allocating.
  if (size == 0) return static_cast<int>(found->second.size());
  if (size < found->second.size()) return -ERANGE;
  std::memcpy(value, found->second.data(), found->second.size());
  return static_cast<int>(found->second.size());
}

int ListXattrs(const char* path, char* list, size_t size) {
  if (!served->xattrs) return -ENOTSUP;
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  std::string names;
  // Each name ends with a NUL, the layout listxattr returns.
  for (const auto& entry : node->seen.xattrs) names += entry.first + '\0';
  if (size == 0) return static_cast<int>(names.size());
  if (size < names.size()) return -ERANGE;
  std::memcpy(list, names.data(), names.size());
  return static_cast<int>(names.size());
}

int RemoveXattr(const char* path, const char* name) {
  if (!served->xattrs) return -ENOTSUP;
  int error = 0;
  Node* node = NodeOf(path, nullptr, error);
  if (node == nullptr) return error;
  // erase returns how many were removed; 0 means there was no such attribute.
  if (node->seen.xattrs.erase(name) == 0) return -ENODATA;
  return Done("removexattr", path);
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.opendir = OpenDir;
  ops.readdir = ReadDir;
  ops.create = Create;
  ops.open = Open;
  ops.read = Read;
  ops.write = Write;
  ops.truncate = Truncate;
  ops.utimens = SetTimes;
  ops.chmod = ChangeMode;
  ops.chown = ChangeOwner;
  ops.mkdir = MakeFolder;
  ops.unlink = Unlink;
  ops.rmdir = RemoveFolder;
  ops.symlink = Symlink;
  ops.rename = Rename;
  ops.link = Link;
  ops.fsync = Sync;
  ops.fsyncdir = SyncFolder;
  ops.statfs = StatFs;
  ops.setxattr = SetXattr;
  ops.getxattr = GetXattr;
  ops.listxattr = ListXattrs;
  ops.removexattr = RemoveXattr;
  return ops;
}

int Usage() {
  std::fprintf(stderr,
               "usage: forgetful_fs [--from FOLDER | --state FILE --blobs FOLDER] "
               "[--record FOLDER] [--no-xattrs] [--no-rename-flags] [--no-links] MOUNTPOINT\n");
  // Exit status 2 marks bad arguments; main uses 1 for a failed load.
  return 2;
}

}  // namespace
}  // namespace vidmend::testing

int main(int argc, char** argv) {
  using namespace vidmend::testing;
  // Static so that it outlives fuse_main and every callback it runs.
  static Served state;
  served = &state;
  std::string from;
  std::string stateFile;
  std::string blobs;
  std::string mountPoint;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that takes a value needs a following argument; without one, the option falls
    // through to Usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--from" && hasValue) {
      from = argv[++i];
    } else if (arg == "--state" && hasValue) {
      stateFile = argv[++i];
    } else if (arg == "--blobs" && hasValue) {
      blobs = argv[++i];
    } else if (arg == "--record" && hasValue) {
      state.record = argv[++i];
    } else if (arg == "--no-xattrs") {
      state.xattrs = false;
    } else if (arg == "--no-rename-flags") {
      state.renameFlags = false;
    } else if (arg == "--no-links") {
      state.hardLinks = false;
    } else if (arg[0] != '-' && mountPoint.empty()) {
      mountPoint = arg;
    } else {
      return Usage();
    }
  }
  if (mountPoint.empty()) return Usage();
  std::string error;
  // Each source given is loaded in turn, --from before --state, and the first failure prints the
  // tree's error and exits with 1.
  if ((!from.empty() && !state.tree.LoadFolder(from, error)) ||
      (!stateFile.empty() && !state.tree.LoadState(stateFile, blobs, error))) {
    std::fprintf(stderr, "forgetful_fs: %s\n", error.c_str());
    return 1;
  }
  if (!state.record.empty()) {
    // The result of mkdir is ignored, so folders that already exist are reused.
    mkdir((state.record + "/states").c_str(), 0755);
    mkdir((state.record + "/blobs").c_str(), 0755);
    // Everything loaded counts as flushed, so every file's bytes are saved as blobs before the
    // first state is written.
    for (const NodeId id : state.tree.AllFiles()) {
      state.tree.KeepBlob(state.tree.At(id), state.record + "/blobs");
    }
    state.operations.open(state.record + "/operations");
    // The state before the first operation: a cut before the pass began.
    Done("mount", "/");
  }
  // -f keeps the process in the foreground and -s makes it single-threaded, which the callbacks
  // need because they share served without locking.
  std::vector<char*> fuseArgs = {argv[0], mountPoint.data(), const_cast<char*>("-f"),
                                 const_cast<char*>("-s"), const_cast<char*>("-o"),
                                 const_cast<char*>("fsname=forgetful,subtype=forgetful")};
  const fuse_operations ops = Operations();
  // Returns once the file system is unmounted.
  return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &ops, nullptr);
}
