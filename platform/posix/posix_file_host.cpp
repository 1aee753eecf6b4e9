// Files, times and folders of the POSIX host.
#include "posix_file_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "calendar_time.h"
#include "creation_time.h"
#include "directory_search.h"
#include "fd_io.h"
#include "target_file.h"

namespace vidmend {
namespace {

// Opens path read-only without waiting on a pipe's writer; fails with EISDIR
// for a folder, which open() itself lets through.
int OpenReadableFile(const std::string& path, struct stat& st) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

PosixFileHost::PosixFileHost() : PosixFileHost(TimeZoneSources::System()) {}

PosixFileHost::PosixFileHost(TimeZoneSources sources) : sources_(std::move(sources)) {}

PosixFileHost::~PosixFileHost() {
  while (!files_.empty()) CloseFile(files_.begin()->first);
}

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

bool PosixFileHost::IsOpenSource(const std::string& path) const {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  for (const auto& [handle, file] : files_) {
    if (!file.isTarget && file.dev == st.st_dev && file.ino == st.st_ino) return true;
  }
  return false;
}

bool PosixFileHost::IsReadableFile(const std::string& path) {
  struct stat st {};
  const int fd = OpenReadableFile(path, st);
  if (fd < 0) return Fail(errno);
  close(fd);
  return true;
}

FileHandle PosixFileHost::OpenSource(const std::string& path) {
  struct stat st {};
  const int fd = OpenReadableFile(path, st);
  if (fd < 0) {
    Fail(errno);
    return kInvalidHandle;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenFile file;
  file.fd = fd;
  file.dev = st.st_dev;
  file.ino = st.st_ino;
  files_[fd] = file;
  return fd;
}

FileHandle PosixFileHost::CreateTarget(const std::string& path, bool overwrite) {
  // A source is never changed, whatever overwrite says.
  if (IsOpenSource(path)) {
    Fail(EBUSY);
    return kInvalidHandle;
  }
  struct stat st {};
  if (!overwrite && lstat(path.c_str(), &st) == 0) {
    Fail(EEXIST);
    return kInvalidHandle;
  }
  OpenFile file;
  file.isTarget = true;
  file.finalPath = path;
  file.overwrite = overwrite;
  file.fd = CreateTempBeside(path, file.tempPath);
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
  const int error = ReadOnce(file->fd, buffer, capacity, count);
  return error == 0 || Fail(error);
}

bool PosixFileHost::Rewind(FileHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  return lseek(file->fd, 0, SEEK_SET) == 0 || Fail(errno);
}

bool PosixFileHost::Write(FileHandle handle, const void* data, std::size_t count) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget || file->committed) return Fail(EBADF);
  const int error = WriteAll(file->fd, data, count);
  return error == 0 || Fail(error);
}

bool PosixFileHost::CommitTarget(FileHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget || file->committed) return Fail(EINVAL);
  if (fsync(file->fd) != 0) return Fail(errno);
  if (IsOpenSource(file->finalPath)) return Fail(EBUSY);
  if (const int error = MoveIntoPlace(file->tempPath, file->finalPath, file->overwrite)) {
    return Fail(error);
  }
  file->committed = true;
  if (const int error = SyncFolderOf(file->finalPath)) return Fail(error);
  return true;
}

bool PosixFileHost::GetCreationTime(FileHandle handle, FileTime& time) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  CreationStat stat;
  if (!StatCreation(file->fd, "", AT_EMPTY_PATH, stat)) return Fail(errno);
  if (!ToNanoseconds(stat.created, time.value)) return Fail(errno);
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
  if (!SetModificationTime(file->fd, time.value)) return failed(errno);
  // A committed copy is already under its name; its time goes to disk now, so
  // that a failure shows here and not in a silent close.
  if (file->isTarget && file->committed && fsync(file->fd) != 0) return failed(errno);
  return TimeSetResult::Set;
}

void PosixFileHost::CloseFile(FileHandle handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  const OpenFile& file = it->second;
  close(file.fd);
  if (file.isTarget && !file.committed) unlink(file.tempPath.c_str());
  files_.erase(it);
}

std::optional<CalendarTime> PosixFileHost::LocalTime(std::int64_t timeCreate) const {
  return CalendarFromSeconds(timeCreate);
}

void PosixFileHost::MakeDirectory(const std::string& path) { mkdir(path.c_str(), 0777); }

std::string PosixFileHost::Identity(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    Fail(errno);
    return {};
  }
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace vidmend
