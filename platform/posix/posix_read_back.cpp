// Reading a copy back from the storage before it gets its name.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fd_io.h"
#include "posix_file_host.h"

namespace vidmend {

bool PosixFileHost::FlushTarget(FileHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget || file->committed) return Fail(EINVAL);
  if (fsync(file->fd) != 0) return Fail(errno);
  // The pages are clean now; dropping them makes the next read go to the disk.
  if (const int error = posix_fadvise(file->fd, 0, 0, POSIX_FADV_DONTNEED)) {
    return Fail(error);
  }
  return true;
}

bool PosixFileHost::ReadBack(FileHandle handle, std::uint64_t offset, void* buffer,
                             std::size_t capacity, std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  if (file == nullptr) return false;
  if (!file->isTarget) return Fail(EBADF);
  const int error = ReadOnceAt(file->fd, offset, buffer, capacity, count);
  return error == 0 || Fail(error);
}

ErrorCode PosixFileHost::DataErrorCode() const { return EIO; }

}  // namespace vidmend
