#include "recording_file_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "creation_time.h"
#include "fd_io.h"
#include "kept_times.h"
#include "target_file.h"

namespace vidmend {
namespace {

int AsFd(FileHandle file) { return static_cast<int>(file); }

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// A file's modification time as one count of nanoseconds since 1970; false
// where it does not fit (beyond the year 2262).
bool ToNanoseconds(const struct timespec& time, std::int64_t& nanoseconds) {
  return !__builtin_mul_overflow(static_cast<std::int64_t>(time.tv_sec), kNanosecondsPerSecond,
                                 &nanoseconds) &&
         !__builtin_add_overflow(nanoseconds, static_cast<std::int64_t>(time.tv_nsec),
                                 &nanoseconds);
}

StatTime FromNanoseconds(std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
  std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
  if (rest < 0) {
    rest += kNanosecondsPerSecond;
    --seconds;
  }
  return {seconds, static_cast<std::uint32_t>(rest)};
}

constexpr char kRecordAttribute[] = "user.vidmend.times";
// A record file that is no regular file (a FIFO, a device): told in words.
constexpr int kNotRegular = -1;
// Longer than any record: more is something else, and no record.
constexpr std::size_t kLongestRecord = 256;

// The attribute is kept with the file where the file system keeps user
// attributes; elsewhere (exFAT, FAT) a hidden file beside it holds the record.
bool NoUserAttributes(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Beside the file itself, whichever symbolic link led to it.
std::string RecordFileOf(const std::string& path) {
  std::string resolved = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    resolved = real;
    free(real);
  }
  return KeptTimesFileName(resolved, "/");
}

// The record file written whole and on disk, with its folder entry.
int WriteRecordFile(const std::string& recordPath, const std::string& record) {
  const int fd = open(recordPath.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                      0644);
  if (fd < 0) return errno;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegular;
  if (error == 0) error = WriteAll(fd, record.data(), record.size());
  if (error == 0 && fsync(fd) != 0) error = errno;
  close(fd);
  return error != 0 ? error : SyncFolderOf(recordPath);
}

// Up to kLongestRecord + 1 bytes of the record file; empty when there is none.
int ReadRecordFile(const std::string& recordPath, std::string& record) {
  record.clear();
  const int fd =
      open(recordPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegular;
  char buffer[kLongestRecord + 1];
  std::size_t count = 0;
  if (error == 0) error = ReadOnceAt(fd, 0, buffer, sizeof buffer, count);
  close(fd);
  if (error == 0) record.assign(buffer, count);
  return error;
}

// The record file gone, and its folder's entry with it on disk.
int RemoveRecordFile(const std::string& recordPath) {
  if (unlink(recordPath.c_str()) != 0) return errno == ENOENT ? 0 : errno;
  return SyncFolderOf(recordPath);
}

}  // namespace

bool PosixRecordingFiles::Fail(int error) {
  lastError_ = static_cast<ErrorCode>(error);
  failureText_.clear();
  return false;
}

bool PosixRecordingFiles::Fail(int error, std::string text) {
  Fail(error);
  failureText_ = std::move(text);
  return false;
}

bool PosixRecordingFiles::FailRecordFile(int error, const std::string& recordPath) {
  const std::string reason =
      error == kNotRegular ? "not a regular file" : std::strerror(error);
  return Fail(error == kNotRegular ? EINVAL : error,
              "its times record " + recordPath + ": " + reason);
}

bool PosixRecordingFiles::PlausibleTime(std::int64_t time) const {
  constexpr std::int64_t kFrom1980 = 315532800 * kNanosecondsPerSecond;
  constexpr std::int64_t kUntil2108 = 4354819200 * kNanosecondsPerSecond;
  return time >= kFrom1980 && time < kUntil2108;
}

EntryKind PosixRecordingFiles::KindOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    Fail(errno);
    return EntryKind::Unknown;
  }
  return S_ISREG(st.st_mode) ? EntryKind::File
         : S_ISDIR(st.st_mode) ? EntryKind::Folder
                               : EntryKind::Special;
}

FileHandle PosixRecordingFiles::Open(const std::string& path, int access) {
  // Non-blocking, so that a pipe put in the file's place is not waited on.
  const int fd = open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Fail(errno);
    return kInvalidHandle;
  }
  return fd;
}

FileHandle PosixRecordingFiles::OpenRead(const std::string& path) {
  const FileHandle file = Open(path, O_RDONLY);
  if (file != kInvalidHandle) posix_fadvise(AsFd(file), 0, 0, POSIX_FADV_SEQUENTIAL);
  return file;
}

FileHandle PosixRecordingFiles::OpenReadWrite(const std::string& path) {
  // A file that no one may write is read-only for root too, as a read-only
  // file is for every user on Windows: it is not ours to force.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
    Fail(EACCES);
    return kInvalidHandle;
  }
  const FileHandle file = Open(path, O_RDWR);
  if (file == kInvalidHandle) return file;
  // Only a lock held elsewhere stops the repair; a file system that keeps no
  // locks is written without one.
  if (flock(AsFd(file), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    Fail(errno);
    close(AsFd(file));
    return kInvalidHandle;
  }
  return file;
}

bool PosixRecordingFiles::ReadAt(FileHandle file, std::uint64_t offset, void* buffer,
                                 std::size_t capacity, std::size_t& count) {
  count = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (count < capacity) {
    const ssize_t n = pread(AsFd(file), bytes + count, capacity - count,
                            static_cast<off_t>(offset + count));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) break;
    count += static_cast<std::size_t>(n);
  }
  return true;
}

bool PosixRecordingFiles::WriteAt(FileHandle file, std::uint64_t offset, const void* data,
                                  std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = pwrite(AsFd(file), bytes, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(ENOSPC);
    bytes += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PosixRecordingFiles::Stamp(FileHandle file, FileStamp& stamp) {
  struct stat st {};
  if (fstat(AsFd(file), &st) != 0) return Fail(errno);
  stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  stamp.index = static_cast<std::uint64_t>(st.st_ino);
  stamp.regular = S_ISREG(st.st_mode);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  if (!ToNanoseconds(st.st_mtim, stamp.modified)) return Fail(EOVERFLOW);
  stamp.created = 0;
  return true;
}

bool PosixRecordingFiles::RestoreTimes(FileHandle file, const FileStamp& stamp) {
  switch (SetModificationTime(AsFd(file), FromNanoseconds(stamp.modified))) {
    case TimeSetResult::Set: return true;
    case TimeSetResult::Failed: return Fail(errno);
    case TimeSetResult::NotStorable: return Fail(ERANGE);  // not the time it read back
  }
  return Fail(EINVAL);
}

bool PosixRecordingFiles::Flush(FileHandle file) {
  return fsync(AsFd(file)) == 0 || Fail(errno);
}

bool PosixRecordingFiles::KeepRecord(FileHandle file, const std::string& path,
                                     const std::string& record) {
  if (fsetxattr(AsFd(file), kRecordAttribute, record.data(), record.size(), 0) == 0) {
    return Flush(file);
  }
  if (!NoUserAttributes(errno)) return Fail(errno);
  // A record beside one name is not found through another: a file of several
  // names gets none, and so is not written.
  struct stat st {};
  if (fstat(AsFd(file), &st) != 0) return Fail(errno);
  if (st.st_nlink > 1) {
    return Fail(EMLINK, "it has " + std::to_string(st.st_nlink) +
                            " names (hard links), and the file system keeps no attribute to "
                            "hold its times with the file");
  }
  const std::string recordPath = RecordFileOf(path);
  const int error = WriteRecordFile(recordPath, record);
  return error == 0 || FailRecordFile(error, recordPath);
}

bool PosixRecordingFiles::KeptRecord(FileHandle file, const std::string& path,
                                     std::string& record) {
  char buffer[kLongestRecord];
  const ssize_t length = fgetxattr(AsFd(file), kRecordAttribute, buffer, sizeof buffer);
  record.clear();
  if (length >= 0) {
    record.assign(buffer, static_cast<std::size_t>(length));
    return true;
  }
  if (errno == ENODATA) return true;
  if (errno == ERANGE) {  // longer than any record
    record.assign(sizeof buffer + 1, '?');
    return true;
  }
  if (!NoUserAttributes(errno)) return Fail(errno);
  const std::string recordPath = RecordFileOf(path);
  const int error = ReadRecordFile(recordPath, record);
  return error == 0 || FailRecordFile(error, recordPath);
}

bool PosixRecordingFiles::DropRecord(FileHandle file, const std::string& path) {
  if (fremovexattr(AsFd(file), kRecordAttribute) == 0) return Flush(file);
  if (errno == ENODATA) return true;
  if (!NoUserAttributes(errno)) return Fail(errno);
  const std::string recordPath = RecordFileOf(path);
  const int error = RemoveRecordFile(recordPath);
  return error == 0 || FailRecordFile(error, recordPath);
}

bool PosixRecordingFiles::DropRecordFile(const std::string& recordPath) {
  struct stat st {};
  if (lstat(recordPath.c_str(), &st) != 0) return errno == ENOENT || Fail(errno);
  if (!S_ISREG(st.st_mode)) return FailRecordFile(kNotRegular, recordPath);
  const int error = RemoveRecordFile(recordPath);
  return error == 0 || FailRecordFile(error, recordPath);
}

bool PosixRecordingFiles::HeldByAnotherRepair(ErrorCode code) const {
  return code == EWOULDBLOCK;
}

void PosixRecordingFiles::Close(FileHandle file) { close(AsFd(file)); }

std::string PosixRecordingFiles::ErrorText(ErrorCode code) const {
  return std::strerror(static_cast<int>(code));
}

}  // namespace vidmend
