#include "recording_file_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "creation_time.h"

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

}  // namespace

bool PosixRecordingFiles::Fail(int error) {
  lastError_ = static_cast<ErrorCode>(error);
  return false;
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

void PosixRecordingFiles::Close(FileHandle file) { close(AsFd(file)); }

std::string PosixRecordingFiles::ErrorText(ErrorCode code) const {
  return std::strerror(static_cast<int>(code));
}

}  // namespace vidmend
