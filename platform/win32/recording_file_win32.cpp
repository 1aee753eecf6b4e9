/*
 * Implements the recording-file operations on Windows. Files are opened by path and then read and
 * written at explicit offsets, so no shared file pointer is involved. A FileStamp captures a
 * file's identity, size and times, and RestoreTimes puts the times back later. A short record of
 * times is kept in a hidden file beside the recording. Every failure passes through Fail, which
 * records the system error code and clears the failure text. After a false return, the caller
 * reads LastError and FailureText.
 */
#include "recording_file_win32.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "kept_times.h"

namespace vidmend {
namespace {

// FileHandle carries the bits of a HANDLE unchanged, so converting back and forth loses nothing.
HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The largest single read or write the system takes.
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max() & ~std::size_t{0xFFFF};

// An OVERLAPPED on a synchronous handle carries the offset for that one call. For example, offset
// 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Joins the two halves into one count. For example, high 1 and low 5 give 4294967301.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

// The inverse of Ticks. A negative count is split as its unsigned bit pattern.
FILETIME FromTicks(std::int64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks));
  time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return time;
}

// Longer than any record: more is something else, and no record.
constexpr DWORD kLongestRecord = 256;

// Both backslash and slash are passed as separators, so either kind marks where the folder ends
// and the name begins.
std::string RecordFileOf(const std::string& path) { return KeptTimesFileName(path, "\\/"); }

// A missing file or a missing folder both mean there is no record. KeptRecord and DropRecord treat
// this as success, not as an error.
bool NoRecordFile(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Always returns false, so callers can write "return Fail(e)" or "ok || Fail(e)". The failure text
// is cleared here, so any text must be set after this call, as KeepRecord does.
bool Win32RecordingFiles::Fail(ErrorCode error) {
  lastError_ = error;
  failureText_.clear();
  return false;
}

bool Win32RecordingFiles::PlausibleTime(std::int64_t time) const {
  constexpr std::int64_t kFrom1980 = 119600064000000000;   // 100-ns ticks since 1601
  constexpr std::int64_t kUntil2108 = 159992928000000000;
  // Half-open range: the lower bound is accepted and the upper bound is refused.
  return time >= kFrom1980 && time < kUntil2108;
}

EntryKind Win32RecordingFiles::KindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // The error is recorded, and Unknown tells the caller to look at LastError.
    Fail(GetLastError());
    return EntryKind::Unknown;
  }
  // The folder test comes first, so a folder that also carries the device bit counts as a Folder.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  return attributes & FILE_ATTRIBUTE_DEVICE ? EntryKind::Special : EntryKind::File;
}

FileHandle Win32RecordingFiles::Open(const std::string& path, unsigned long access,
                                     unsigned long share) {
  // OPEN_EXISTING never creates a file, so a missing path fails here with the system's error.
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail(GetLastError());
    return kInvalidHandle;
  }
  return reinterpret_cast<FileHandle>(handle);
}

FileHandle Win32RecordingFiles::OpenRead(const std::string& path) {
  return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

FileHandle Win32RecordingFiles::OpenReadWrite(const std::string& path) {
  // Windows refuses to write a read-only file; a host that lets its
  // administrator write it anyway (Wine run as root) is held to the same rule.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    Fail(ERROR_ACCESS_DENIED);
    return kInvalidHandle;
  }
  return Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
}

bool Win32RecordingFiles::ReadAt(FileHandle file, std::uint64_t offset, void* buffer,
                                 std::size_t capacity, std::size_t& count) {
  // count is reset first, so it holds the bytes read so far even on failure.
  count = 0;
  auto* bytes = static_cast<char*>(buffer);
  // The loop stops early at end of file and still returns true. For example, capacity 10 with only
  // 4 bytes left at offset gives count 4.
  while (count < capacity) {
    OVERLAPPED position = At(offset + count);
    DWORD read = 0;
    // The request is capped so the cast to DWORD cannot truncate a large capacity.
    const DWORD asked = static_cast<DWORD>(std::min(capacity - count, kMaxTransfer));
    if (!ReadFile(AsHandle(file), bytes + count, asked, &read, &position)) {
      const DWORD error = GetLastError();
      // A positioned read at or past the end of the file fails with ERROR_HANDLE_EOF. This is
      // taken as the end, not as an error.
      if (error == ERROR_HANDLE_EOF) break;
      return Fail(error);
    }
    // A zero-byte read would otherwise loop forever.
    if (read == 0) break;
    count += read;
  }
  return true;
}

bool Win32RecordingFiles::WriteAt(FileHandle file, std::uint64_t offset, const void* data,
                                  std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    OVERLAPPED position = At(offset);
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!WriteFile(AsHandle(file), bytes, asked, &written, &position)) {
      return Fail(GetLastError());
    }
    // A write that accepts no bytes would loop forever, so it counts as a write fault.
    if (written == 0) return Fail(ERROR_WRITE_FAULT);
    bytes += written;
    offset += written;
    count -= written;
  }
  return true;
}

bool Win32RecordingFiles::Stamp(FileHandle file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(file), &info)) return Fail(GetLastError());
  stamp.volume = info.dwVolumeSerialNumber;
  // The volume serial together with the file index identifies the file across names and handles.
  stamp.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.regular = GetFileType(AsHandle(file)) == FILE_TYPE_DISK &&
                  !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = Ticks(info.ftLastWriteTime);
  stamp.created = Ticks(info.ftCreationTime);
  return true;
}

bool Win32RecordingFiles::RestoreTimes(FileHandle file, const FileStamp& stamp) {
  const FILETIME created = FromTicks(stamp.created);
  const FILETIME modified = FromTicks(stamp.modified);
  // Passing null for the last-access time leaves that time as it was.
  return SetFileTime(AsHandle(file), &created, nullptr, &modified) || Fail(GetLastError());
}

bool Win32RecordingFiles::Flush(FileHandle file) {
  return FlushFileBuffers(AsHandle(file)) || Fail(GetLastError());
}

bool Win32RecordingFiles::KeepRecord(FileHandle file, const std::string& path,
                                     const std::string& record) {
  // A record beside one name is not found through another: a file of several
  // names gets none, and so is not written.
  BY_HANDLE_FILE_INFORMATION info{};
  // When more than one name links to the file, no record is written at all. If the query itself
  // fails, this check is skipped.
  if (GetFileInformationByHandle(AsHandle(file), &info) && info.nNumberOfLinks > 1) {
    Fail(ERROR_TOO_MANY_LINKS);
    // Set after Fail, because Fail clears the text.
    failureText_ = "it has " + std::to_string(info.nNumberOfLinks) +
                   " names (hard links), and a record of its times beside one of them is not "
                   "found through the others";
    return false;
  }
  // CREATE_ALWAYS replaces an earlier record. Share mode 0 keeps others out while it is written.
  HANDLE kept = CreateFileA(RecordFileOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (kept == INVALID_HANDLE_VALUE) return Fail(GetLastError());
  DWORD written = 0;
  // A short write counts as failure just as a refused one does.
  const bool ok = WriteFile(kept, record.data(), static_cast<DWORD>(record.size()), &written,
                            nullptr) &&
                  written == record.size() && FlushFileBuffers(kept);
  // The error is taken before CloseHandle, which could overwrite the last error.
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(kept);
  // When no error code was recorded, ERROR_WRITE_FAULT stands in, so Fail never records success.
  return ok || Fail(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
}

bool Win32RecordingFiles::KeptRecord(FileHandle file, const std::string& path,
                                     std::string& record) {
  (void)file;
  record.clear();
  HANDLE kept = CreateFileA(RecordFileOf(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (kept == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Without a record file, the call succeeds and record stays empty.
    return NoRecordFile(error) || Fail(error);
  }
  // One byte beyond kLongestRecord is read, so an overlong file shows up as a result longer than
  // any record.
  char buffer[kLongestRecord + 1];
  DWORD read = 0;
  const bool ok = ReadFile(kept, buffer, sizeof buffer, &read, nullptr);
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(kept);
  if (!ok) return Fail(error);
  record.assign(buffer, read);
  return true;
}

bool Win32RecordingFiles::DropRecord(FileHandle file, const std::string& path) {
  (void)file;
  if (DeleteFileA(RecordFileOf(path).c_str())) return true;  // NTFS logs the removal
  const DWORD error = GetLastError();
  // A record already gone counts as dropped, so dropping twice succeeds.
  return NoRecordFile(error) || Fail(error);
}

void Win32RecordingFiles::Close(FileHandle file) { CloseHandle(AsHandle(file)); }

std::string Win32RecordingFiles::ErrorText(ErrorCode code) const {
  char* text = nullptr;
  // The system allocates the text, which is why LocalFree follows.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "";
  if (text) LocalFree(text);
  // Trailing line breaks, spaces and periods are trimmed. For example, "Access is denied.\r\n"
  // becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  // A code the system has no text for yields "system error " followed by the number.
  return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace vidmend
