// Files, times and folders of the POSIX host.
#include "posix_file_host.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "calendar_time.h"
#include "creation_time.h"
#include "directory_search.h"
#include "fd_io.h"
#include "named_temporary.h"
#include "target_file.h"
#include "temp_name.h"
#include "temp_registry.h"

namespace vidmend {
namespace {

// The error of a source that is not a regular file (a FIFO, a device, a
// socket): it is refused without being read.
constexpr int kNotARegularFile = EINVAL;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int NotRegularError(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
}

}  // namespace

// Opens the regular file path for reading. What path is, is told by stat()
// before anything is opened, so that a FIFO's writer, a device or a pseudo
// file never notices; the open itself never waits, and fstat() makes sure that
// what opened is the file that was looked at.
int PosixFileHost::OpenRegularFile(const std::string& path, struct stat& st) {
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode) || OnFileLessSystem(path, st, mounts_, systemFolders_)) {
    errno = NotRegularError(st);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat opened {};
  int error = 0;
  if (fstat(fd, &opened) != 0) {
    error = errno;
  } else if (!S_ISREG(opened.st_mode)) {
    error = NotRegularError(opened);
  } else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    error = kSourceChanged;  // replaced between the look and the open
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  st = opened;
  return fd;
}

PosixFileHost::PosixFileHost() : PosixFileHost(TimeZoneSources::System()) {}

PosixFileHost::PosixFileHost(TimeZoneSources sources)
    : sources_(std::move(sources)),
      mounts_(sources_.mountTable),
      systemFolders_(SystemFolders::OfThisSystem()) {}

PosixFileHost::~PosixFileHost() {
  while (!files_.empty()) CloseFile(files_.begin()->first);
}

thread_local ErrorCode PosixFileHost::lastError_ = 0;

bool PosixFileHost::Fail(int error) {
  lastError_ = static_cast<ErrorCode>(error);
  return false;
}

PosixFileHost::OpenFile* PosixFileHost::Find(FileHandle file) {
  const auto it = files_.find(file);
  if (it == files_.end()) {
    Fail(EBADF);
    return nullptr;
  }
  return &it->second;
}

bool PosixFileHost::IsOpenSource(const std::string& path) {
  const std::string identity = identities_.Of(path);
  if (identity.empty()) return false;
  for (const auto& [handle, file] : files_) {
    if (!file.isTarget && file.identity == identity) return true;
  }
  return false;
}

FileHandle PosixFileHost::OpenSource(const std::string& path) {
  struct stat st {};
  const int fd = OpenRegularFile(path, st);
  if (fd < 0) {
    Fail(errno);
    return kInvalidHandle;
  }
  OpenFile file;
  file.fd = fd;
  file.identity = identities_.Of(path);
  file.fileId = FileIdOf(st.st_dev, st.st_ino);
  file.size = st.st_size;
  file.modified = st.st_mtim;
  files_[fd] = file;
  return fd;
}

// Overwrite replaces what stands at path only where it is not a folder and the
// user may write it and take its name: rename() would replace a file the user
// may not write, so its permission is looked at here. A file without any write
// permission is read-only to everyone, root included. In a sticky folder (/tmp,
// say) only the owner of a file or of the folder may replace it.
bool PosixFileHost::MayReplace(const std::string& path) {
  struct stat st {};
  // Only a name that is not there has nothing to check; a look that fails is
  // no permission.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT || Fail(errno);
  if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
  if (S_ISREG(st.st_mode)) {
    if ((st.st_mode & 0222) == 0) return Fail(EACCES);
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
  }
  struct stat folder {};
  const uid_t user = geteuid();
  if (user != 0 && stat(FolderOf(path).c_str(), &folder) == 0 &&
      (folder.st_mode & S_ISVTX) != 0 && st.st_uid != user && folder.st_uid != user) {
    return Fail(EPERM);
  }
  return true;
}

// Opens the file that target is written to: unnamed where the file system
// allows it, else under a locked temporary name.
int PosixFileHost::OpenCopyBeside(OpenFile& target) {
  const std::string folder = FolderOf(target.finalPath);
  // Temporaries left by runs that were killed go before this run adds its own.
  if (foldersCleaned_.insert(folder).second) RemoveStaleTemporaries(folder);
  const int fd = OpenUnnamedIn(folder);
  if (fd >= 0 || !UnnamedFilesRefused(errno)) return fd;
  const int named = CreateLockedTemporary(target.finalPath, target.tempPath, &journal_);
  if (named >= 0) target.tempSlot = RememberTemporary(target.tempPath.c_str());
  return named;
}

FileHandle PosixFileHost::CreateTarget(const std::string& path, bool overwrite) {
  // A source is never changed, whatever overwrite says.
  if (IsOpenSource(path)) {
    Fail(kNameIsOpenSource);
    return kInvalidHandle;
  }
  struct stat st {};
  if (!overwrite && lstat(path.c_str(), &st) == 0) {
    Fail(EEXIST);
    return kInvalidHandle;
  }
  if (overwrite && !MayReplace(path)) return kInvalidHandle;

  OpenFile file;
  file.isTarget = true;
  file.finalPath = path;
  file.overwrite = overwrite;
  file.fd = OpenCopyBeside(file);
  if (file.fd < 0) {
    Fail(errno);
    return kInvalidHandle;
  }
  if (fstat(file.fd, &st) == 0) {
    file.dev = st.st_dev;
    file.ino = st.st_ino;
  }
  files_[file.fd] = file;
  return file.fd;
}

bool PosixFileHost::IsValidName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || name == "." || name == "..") {
    return Fail(EINVAL);
  }
  return true;
}

bool PosixFileHost::Read(FileHandle handle, void* buffer, std::size_t capacity,
                         std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (const int error = ReadOnce(file->fd, buffer, capacity, count)) return Fail(error);
  if (count > 0 || file->isTarget) return true;
  // At the end: a source that grew, shrank or was written meanwhile was not
  // read as one whole.
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return Fail(errno);
  if (st.st_size != file->size || !SameTime(st.st_mtim, file->modified)) {
    return Fail(kSourceChanged);
  }
  return true;
}

bool PosixFileHost::Rewind(FileHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  struct stat st {};
  if (lseek(file->fd, 0, SEEK_SET) != 0 || fstat(file->fd, &st) != 0) return Fail(errno);
  file->size = st.st_size;
  file->modified = st.st_mtim;
  return true;
}

std::optional<std::uint64_t> PosixFileHost::SizeOf(FileHandle handle) {
  OpenFile* file = Find(handle);
  struct stat st {};
  if (file == nullptr || fstat(file->fd, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool PosixFileHost::Write(FileHandle handle, const void* data, std::size_t count) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget || file->committed) return Fail(EBADF);
  const int error = WriteAll(file->fd, data, count);
  return error == 0 || Fail(error);
}

int PosixFileHost::SyncFolder(const std::string& path) { return SyncFolderOf(path); }

int PosixFileHost::SyncFile(int fd) { return fsync(fd) == 0 ? 0 : errno; }

// The data and the recording time go to disk first, in one flush, then the
// copy takes its name, then the name goes to disk. A name that cannot be put on disk is taken away again where
// it replaced nothing, so a failed commit leaves no copy that a power cut
// could turn into an empty or missing file under the name.
bool PosixFileHost::CommitTarget(FileHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget || file->committed) return Fail(EINVAL);
  if (const int error = SyncFile(file->fd)) return Fail(error);
  if (IsOpenSource(file->finalPath)) return Fail(kNameIsOpenSource);
  bool replaced = false;
  const int error =
      file->tempPath.empty()
          ? LinkIntoPlace(file->fd, file->finalPath, file->overwrite, replaced, journal_)
          : MoveIntoPlace(file->tempPath, file->finalPath, file->overwrite, replaced);
  if (error != 0) return Fail(error);
  ForgetTemporary(file->tempSlot);
  file->tempSlot = -1;
  file->tempPath.clear();

  if (const int syncError = SyncFolder(file->finalPath)) {
    if (!replaced) RemoveIfStill(file->finalPath, file->dev, file->ino);
    return Fail(syncError);
  }
  file->committed = true;
  return true;
}

bool PosixFileHost::GetCreationTime(FileHandle handle, FileTime& time) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  CreationStat stat;
  if (!StatCreation(file->fd, "", AT_EMPTY_PATH, stat)) return Fail(errno);
  time.value = stat.created.seconds;
  time.nanoseconds = stat.created.nanoseconds;
  const std::optional<std::int64_t> cardOffset = LocalStampOffset(
      stat, sources_.sysTzMinutesWest(),
      [&](struct statfs& fs) { return fstatfs(file->fd, &fs); });
  std::int64_t wallClock = 0;
  if (cardOffset && !__builtin_add_overflow(time.value, *cardOffset, &wallClock)) {
    time.value = MomentOfWallClock(wallClock, sources_.offsetAt);
  }
  return true;
}

TimeSetResult PosixFileHost::SetCreationTime(FileHandle handle, const FileTime& time) {
  const auto failed = [this](int error) {
    Fail(error);
    return TimeSetResult::Failed;
  };
  OpenFile* file = Find(handle);
  if (file == nullptr) return TimeSetResult::Failed;
  // A source is never changed; its descriptor is read-only anyway.
  if (!file->isTarget) return failed(EBADF);
  if (time.nanoseconds >= 1'000'000'000) return failed(EINVAL);
  const StatTime wanted{time.value, time.nanoseconds};
  // A FUSE card driver reports back any time it is given and clamps it only
  // on the card, so its range is looked at here; the copy keeps its own time.
  // A copy not yet committed is asked about through its temporary name.
  const std::string& named = file->tempPath.empty() ? file->finalPath : file->tempPath;
  if (!CardCanHold(wanted) && identities_.OnFuseCard(named)) {
    return TimeSetResult::NotStorable;
  }
  const TimeSetResult result = SetModificationTime(file->fd, wanted);
  if (result == TimeSetResult::Failed) return failed(errno);
  // A committed copy is already under its name; its time goes to disk now, so
  // that a failure shows here and not in a silent close. A copy not yet
  // committed takes it to disk with its data.
  if (file->committed && SyncFile(file->fd) != 0) return failed(errno);
  return result;
}

void PosixFileHost::CloseFile(FileHandle handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  OpenFile& file = it->second;
  // An unnamed copy goes with its descriptor; a named temporary is removed
  // while still locked, so no other run takes it for stale meanwhile.
  if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
  ForgetTemporary(file.tempSlot);
  close(file.fd);
  files_.erase(it);
}

std::optional<CalendarTime> PosixFileHost::LocalTime(std::int64_t timeCreate) const {
  return CalendarFromSeconds(timeCreate);
}

bool PosixFileHost::FileTimeOfWallClock(const CalendarTime& local, FileTime& time) {
  time.value = MomentOfWallClock(SecondsFromCalendar(local), sources_.offsetAt);
  time.nanoseconds = 0;
  return true;
}

// A folder made here is put on disk with its parent before any copy goes into
// it; where that fails it is taken away again, so that a Retry makes and
// flushes it anew.
bool PosixFileHost::MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) {
    const int error = errno;
    struct stat st {};
    if (error != EEXIST) return Fail(error);
    // Something stands there: only a look at it tells whether it is a folder.
    // A link that leads nowhere is still something standing at the name.
    if (stat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? EEXIST : errno);
    return S_ISDIR(st.st_mode) || Fail(ENOTDIR);
  }
  if (const int error = SyncFolder(path)) {
    rmdir(path.c_str());
    return Fail(error);
  }
  return true;
}

bool PosixFileHost::IsFoundFile(FileHandle handle, const FindEntry& entry) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  const bool sameFile = entry.fileId.empty() || entry.fileId == file->fileId;
  const bool sameSize = entry.kind != EntryKind::File ||
                        entry.size == static_cast<std::uint64_t>(file->size);
  return (sameFile && sameSize) || Fail(kSourceChanged);
}

bool PosixFileHost::IsLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool PosixFileHost::RemoveLeftovers(const std::string& folder) {
  const int error = journal_.SweepIn(folder);
  return error == 0 || Fail(error);
}

std::string PosixFileHost::Identity(const std::string& path) {
  std::string identity = identities_.Of(path);
  if (identity.empty()) Fail(errno);
  return identity;
}

std::string PosixFileHost::CardVolume(const std::string& path) {
  CreationStat stat;
  if (!StatCreation(AT_FDCWD, path.c_str(), 0, stat)) return {};
  const bool card = LocalStampOffset(stat, sources_.sysTzMinutesWest(), [&](struct statfs& fs) {
                      return statfs(path.c_str(), &fs);
                    }).has_value();
  return card ? std::to_string(stat.devMajor) + ":" + std::to_string(stat.devMinor) : "";
}

std::string PosixFileHost::CardRoot(const std::string& path) {
  if (CardVolume(path).empty()) return {};
  std::error_code error;
  std::filesystem::path root = std::filesystem::canonical(path, error);
  struct stat at {};
  if (error || ::stat(root.c_str(), &at) != 0) return {};
  // Up to the last folder on the same device: where the card is mounted.
  while (root.has_relative_path()) {
    struct stat parent {};
    if (::stat(root.parent_path().c_str(), &parent) != 0 || parent.st_dev != at.st_dev) break;
    root = root.parent_path();
  }
  std::string folder = root.string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace vidmend
