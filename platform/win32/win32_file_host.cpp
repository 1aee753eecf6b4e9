#include "win32_file_host.h"

#include <direct.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "calendar_time.h"
#include "wall_clock.h"
#include "win32_file_search.h"
#include "win32_target_file.h"

namespace vidmend {

namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle AsFileHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The largest single read or write the system takes.
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max() & ~std::size_t{0xFFFF};

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Win32FileHost::Win32FileHost() = default;

Win32FileHost::~Win32FileHost() {
  for (auto& [handle, search] : searches_) ::FindClose(search->find);
}

bool Win32FileHost::Fail(ErrorCode error) {
  lastError_ = error;
  return false;
}

bool Win32FileHost::FailWithLastError() { return Fail(GetLastError()); }

bool Win32FileHost::IsReadableFile(const std::string& path) {
  // The runtime's fopen refuses a folder too, but says so with errno alone.
  if (IsFolder(path)) return Fail(ERROR_ACCESS_DENIED);
  SetLastError(ERROR_SUCCESS);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) {
    const DWORD error = GetLastError();
    return Fail(error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED);
  }
  std::fclose(stream);
  return true;
}

FileHandle Win32FileHost::OpenSource(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return kInvalidHandle;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    Fail(ERROR_ACCESS_DENIED);
    return kInvalidHandle;
  }
  return AsFileHandle(handle);
}

FileHandle Win32FileHost::CreateTarget(const std::string& path, bool overwrite) {
  DWORD error = ERROR_SUCCESS;
  std::unique_ptr<Win32TargetFile> target = Win32TargetFile::Create(path, overwrite, error);
  if (!target) {
    Fail(error);
    return kInvalidHandle;
  }
  const FileHandle handle = AsFileHandle(target->Handle());
  targets_[handle] = std::move(target);
  return handle;
}

bool Win32FileHost::Read(FileHandle file, void* buffer, std::size_t capacity,
                         std::size_t& count) {
  count = 0;
  DWORD read = 0;
  const DWORD asked = static_cast<DWORD>(std::min(capacity, kMaxTransfer));
  if (!ReadFile(AsHandle(file), buffer, asked, &read, nullptr)) return FailWithLastError();
  count = read;
  return true;
}

bool Win32FileHost::Rewind(FileHandle file) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN)) return FailWithLastError();
  return true;
}

bool Win32FileHost::Write(FileHandle file, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!WriteFile(AsHandle(file), bytes, asked, &written, nullptr)) return FailWithLastError();
    if (written == 0) return Fail(ERROR_WRITE_FAULT);
    bytes += written;
    count -= written;
  }
  return true;
}

bool Win32FileHost::CommitTarget(FileHandle target) {
  const auto found = targets_.find(target);
  if (found == targets_.end()) return Fail(ERROR_INVALID_HANDLE);
  DWORD error = ERROR_SUCCESS;
  if (!found->second->Commit(error)) return Fail(error);
  return true;
}

bool Win32FileHost::GetCreationTime(FileHandle file, FileTime& time) {
  FILETIME created;
  if (!GetFileTime(AsHandle(file), &created, nullptr, nullptr)) return FailWithLastError();
  time.value = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  return true;
}

TimeSetResult Win32FileHost::SetCreationTime(FileHandle file, const FileTime& time) {
  const auto ticks = static_cast<std::uint64_t>(time.value);
  FILETIME created;
  created.dwLowDateTime = static_cast<DWORD>(ticks);
  created.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (!SetFileTime(AsHandle(file), &created, nullptr, nullptr)) {
    FailWithLastError();
    return TimeSetResult::Failed;
  }
  return TimeSetResult::Set;
}

bool Win32FileHost::IsValidName(const std::string& name) {
  // Besides the separators, ':' would name a stream of another file.
  if (name.empty() || name.find_first_of(std::string("\\/:*?\"<>|\0", 10)) != std::string::npos) {
    return Fail(ERROR_INVALID_NAME);
  }
  return true;
}

void Win32FileHost::CloseFile(FileHandle file) {
  const auto found = targets_.find(file);
  if (found != targets_.end()) {
    targets_.erase(found);  // closes, and removes a copy never committed
    return;
  }
  CloseHandle(AsHandle(file));
}

std::optional<CalendarTime> Win32FileHost::LocalTime(std::int64_t timeCreate) const {
  return CalendarFromSeconds(timeCreate);
}

void Win32FileHost::MakeDirectory(const std::string& path) { _mkdir(path.c_str()); }

std::string Win32FileHost::Identity(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info);
  if (!known) FailWithLastError();
  CloseHandle(handle);
  if (!known) return {};
  char identity[64];
  std::snprintf(identity, sizeof identity, "%08lx:%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return identity;
}

}  // namespace vidmend
