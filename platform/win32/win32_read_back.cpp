// Reading a copy back from the storage before it gets its name: through a
// second handle that bypasses the system's cache, with sector-aligned reads.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "win32_file_host.h"

namespace vidmend {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Unbuffered reads need a buffer aligned to the sector; a page is aligned to
// every sector size in use.
constexpr DWORD kReadSize = 1024 * 1024;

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
  if (!targets_.count(target)) return Fail(ERROR_INVALID_HANDLE);
  // Offsets the engine asks for are multiples of its chunk, so of any sector.
  HANDLE unbuffered = ReOpenFile(AsHandle(target), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 FILE_FLAG_NO_BUFFERING);
  if (unbuffered == INVALID_HANDLE_VALUE) return FailWithLastError();
  AlignedBuffer aligned;
  bool done = aligned.data != nullptr;
  DWORD read = 0;
  if (done) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    done = ReadFile(unbuffered, aligned.data, kReadSize, &read, &at) ||
           GetLastError() == ERROR_HANDLE_EOF;
  }
  const DWORD error = done ? ERROR_SUCCESS : GetLastError();
  CloseHandle(unbuffered);
  if (!done) return Fail(error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY);
  count = std::min<std::size_t>(read, capacity);
  std::memcpy(buffer, aligned.data, count);
  return true;
}

ErrorCode Win32FileHost::DataErrorCode() const { return ERROR_CRC; }

}  // namespace vidmend
