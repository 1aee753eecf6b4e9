// Reading a copy back from the storage before it gets its name: through the
// copy's second handle that bypasses the system's cache, with sector-aligned
// reads.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "win32_file_host.h"
#include "win32_target_file.h"

namespace vidmend {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Unbuffered reads need a buffer aligned to the sector; a page is aligned to
// every sector size in use.
constexpr DWORD kReadSize = 1024 * 1024;
// A multiple of every sector size in use.
constexpr std::uint64_t kSectorAlignment = 4096;

struct AlignedBuffer {
  void* data = VirtualAlloc(nullptr, kReadSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ~AlignedBuffer() {
    if (data) VirtualFree(data, 0, MEM_RELEASE);
  }
};

}  // namespace

bool Win32FileHost::FlushTarget(FileHandle target) {
  if (!targets_.count(target)) return Fail(ERROR_INVALID_HANDLE);
  if (!FlushFileBuffers(AsHandle(target))) return FailWithLastError();
  return true;
}

bool Win32FileHost::ReadBack(FileHandle target, std::uint64_t offset, void* buffer,
                             std::size_t capacity, std::size_t& count) {
  count = 0;
  const auto found = targets_.find(target);
  if (found == targets_.end()) return Fail(ERROR_INVALID_HANDLE);
  const HANDLE reader = found->second->Reader();
  if (reader == INVALID_HANDLE_VALUE) return Fail(found->second->ReaderError());
  AlignedBuffer aligned;
  if (!aligned.data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  // Unbuffered reads start on a sector too: the end of the copy, say, is
  // read from the sector it lies in.
  const std::uint64_t start = offset & ~std::uint64_t{kSectorAlignment - 1};
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(start);
  at.OffsetHigh = static_cast<DWORD>(start >> 32);
  DWORD read = 0;
  if (!ReadFile(reader, aligned.data, kReadSize, &read, &at) &&
      GetLastError() != ERROR_HANDLE_EOF) {
    return FailWithLastError();
  }
  const auto skipped = static_cast<std::size_t>(offset - start);
  if (read <= skipped) return true;
  count = std::min<std::size_t>(read - skipped, capacity);
  std::memcpy(buffer, static_cast<const char*>(aligned.data) + skipped, count);
  return true;
}

ErrorCode Win32FileHost::DataErrorCode() const { return ERROR_CRC; }

}  // namespace vidmend
