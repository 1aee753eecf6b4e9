#include "win32_file_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "calendar_time.h"
#include "device_path.h"
#include "path_info.h"
#include "wall_clock.h"
#include "win32_file_search.h"
#include "win32_target_file.h"

namespace vidmend {

namespace {

struct CardVolumeRoot {
  std::string root;  // "E:\\"
  DWORD serial = 0;
};

// The volume that holds path where its file system keeps local wall-clock
// stamps, as GetVolumeInformation names it.
std::optional<CardVolumeRoot> CardVolumeOf(const std::string& path) {
  char root[MAX_PATH + 1] = {};
  char fileSystem[MAX_PATH + 1] = {};
  DWORD serial = 0;
  if (!GetVolumePathNameA(path.c_str(), root, sizeof root) ||
      !GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, fileSystem,
                             sizeof fileSystem) ||
      !KeepsLocalStamps(fileSystem)) {
    return std::nullopt;
  }
  return CardVolumeRoot{root, serial};
}

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle AsFileHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The largest single read or write the system takes.
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max() & ~std::size_t{0xFFFF};

// What a source looked like when it was opened or rewound: a file that is
// still being written, or was replaced meanwhile, is not copied as a whole.
SourceStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          TicksOf(info.ftLastWriteTime)};
}

bool StampOf(HANDLE handle, SourceStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  stamp = StampFrom(info);
  return true;
}

FILETIME FileTimeOf(std::uint64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// A creation time read back within this of the one set was stored as well as
// the file system can (FAT counts in steps of up to 2 s).
constexpr std::uint64_t kTimeGranularity = 2 * 10'000'000;

}  // namespace

Win32FileHost::Win32FileHost() : offsetAt_(LocalZoneOffsets()) {}

Win32FileHost::~Win32FileHost() {
  for (auto& [handle, search] : searches_) ::FindClose(search->find);
}

thread_local ErrorCode Win32FileHost::lastError_ = 0;

bool Win32FileHost::Fail(ErrorCode error) {
  lastError_ = error;
  return false;
}

bool Win32FileHost::FailWithLastError() { return Fail(GetLastError()); }

FileHandle Win32FileHost::OpenSource(const std::string& path) {
  // Opening a device can act on hardware.
  if (NamesADevice(path)) {
    Fail(ERROR_ACCESS_DENIED);
    return kInvalidHandle;
  }
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return kInvalidHandle;
  }
  // A folder, and anything that is not a file on disk (a pipe or device that
  // a name leads to), is no recording.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    Fail(ERROR_ACCESS_DENIED);
    return kInvalidHandle;
  }
  const FileHandle source = AsFileHandle(handle);
  sources_[source] = StampFrom(info);
  return source;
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
  if (read == 0) return IsUnchanged(file);
  return true;
}

bool Win32FileHost::IsUnchanged(FileHandle source) {
  const auto found = sources_.find(source);
  if (found == sources_.end()) return true;
  SourceStamp now;
  if (!StampOf(AsHandle(source), now)) return FailWithLastError();
  if (now.size != found->second.size || now.lastWrite != found->second.lastWrite) {
    return Fail(kSourceChanged);
  }
  return true;
}

bool Win32FileHost::Rewind(FileHandle file) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN)) return FailWithLastError();
  const auto found = sources_.find(file);
  if (found != sources_.end() && !StampOf(AsHandle(file), found->second)) {
    return FailWithLastError();
  }
  return true;
}

bool Win32FileHost::Write(FileHandle file, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    std::uint32_t written = 0;
    const auto asked = static_cast<std::uint32_t>(std::min(count, kMaxTransfer));
    if (!WriteOnce(file, bytes, asked, written)) return FailWithLastError();
    if (written == 0) return Fail(ERROR_WRITE_FAULT);
    bytes += written;
    count -= written;
  }
  return true;
}

bool Win32FileHost::WriteOnce(FileHandle file, const void* data, std::uint32_t count,
                              std::uint32_t& written) {
  DWORD done = 0;
  const bool ok = WriteFile(AsHandle(file), data, count, &done, nullptr);
  written = done;
  return ok;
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
  time.value = static_cast<std::int64_t>(TicksOf(created));
  time.nanoseconds = 0;
  wchar_t fileSystem[MAX_PATH + 1] = {};
  if (!GetVolumeInformationByHandleW(AsHandle(file), nullptr, 0, nullptr, nullptr, nullptr,
                                     fileSystem, MAX_PATH + 1) ||
      !KeepsLocalStamps(std::string(fileSystem, fileSystem + wcslen(fileSystem)))) {
    return true;
  }
  const std::optional<std::int64_t> wallClock =
      WallClockSecondsFromUtcTicks(TicksOf(created), true, offsetAt_);
  const std::optional<FileTimeTicks> moment =
      wallClock ? UtcTicksFromWallClockSeconds(*wallClock, offsetAt_) : std::nullopt;
  if (moment) time.value = static_cast<std::int64_t>(*moment);
  return true;
}

std::string Win32FileHost::CardVolume(const std::string& path) {
  const std::optional<CardVolumeRoot> card = CardVolumeOf(path);
  if (!card) return {};
  char volume[16];
  std::snprintf(volume, sizeof volume, "%08lx", static_cast<unsigned long>(card->serial));
  return volume;
}

std::string Win32FileHost::CardRoot(const std::string& path) {
  const std::optional<CardVolumeRoot> card = CardVolumeOf(path);
  return card ? card->root : "";
}

TimeSetResult Win32FileHost::SetCreationTime(FileHandle file, const FileTime& time) {
  HANDLE handle = AsHandle(file);
  FILETIME own;
  if (!GetFileTime(handle, &own, nullptr, nullptr)) {
    FailWithLastError();
    return TimeSetResult::Failed;
  }
  // 0 would leave the time unchanged and a negative count is no FILETIME: the
  // copy keeps its own time.
  if (time.value <= 0) return TimeSetResult::NotStorable;
  const auto wanted = static_cast<std::uint64_t>(time.value);
  const FILETIME created = FileTimeOf(wanted);
  FILETIME stored;
  if (!SetFileTime(handle, &created, nullptr, nullptr) ||
      !GetFileTime(handle, &stored, nullptr, nullptr)) {
    FailWithLastError();
    return TimeSetResult::Failed;
  }
  const std::uint64_t kept = TicksOf(stored);
  if ((kept > wanted ? kept - wanted : wanted - kept) < kTimeGranularity) {
    return TimeSetResult::Set;
  }
  // The file system moved the time (a range it cannot hold), or does not keep
  // creation times at all: the copy goes back to its own time rather than
  // carry another one.
  if (kept != TicksOf(own) && !SetFileTime(handle, &own, nullptr, nullptr)) {
    FailWithLastError();
    return TimeSetResult::Failed;
  }
  return TimeSetResult::NotStorable;
}

bool Win32FileHost::IsValidName(const std::string& name) {
  // Besides the separators, ':' would name a stream of another file; the
  // system drops a trailing dot or space, so the file would bear another name.
  static const std::string kRefused = [] {
    std::string refused("\\/:*?\"<>|");
    for (char c = 0; c < 32; ++c) refused += c;
    return refused;
  }();
  if (name.empty() || name.find_first_of(kRefused) != std::string::npos ||
      name.back() == '.' || name.back() == ' ' || NamesADevice(name)) {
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
  sources_.erase(file);
  CloseHandle(AsHandle(file));
}

std::optional<CalendarTime> Win32FileHost::LocalTime(std::int64_t timeCreate) const {
  return CalendarFromSeconds(timeCreate);
}

bool Win32FileHost::FileTimeOfWallClock(const CalendarTime& local, FileTime& time) {
  const std::optional<FileTimeTicks> utc =
      UtcTicksFromWallClockSeconds(SecondsFromCalendar(local), offsetAt_);
  if (!utc) return Fail(ERROR_INVALID_PARAMETER);
  time.value = static_cast<std::int64_t>(*utc);
  time.nanoseconds = 0;
  return true;
}

bool Win32FileHost::MakeDirectory(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return Fail(error);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
         Fail(ERROR_ALREADY_EXISTS);
}

bool Win32FileHost::IsFoundFile(FileHandle source, const FindEntry& entry) {
  const auto found = sources_.find(source);
  if (found == sources_.end()) return Fail(ERROR_INVALID_HANDLE);
  return entry.kind != EntryKind::File || entry.size == found->second.size ||
         Fail(kSourceChanged);
}

std::string Win32FileHost::Identity(const std::string& path) {
  if (NamesADevice(path)) {
    Fail(ERROR_INVALID_NAME);
    return {};
  }
  PathInfo found;
  if (!QueryPath(path, found)) {
    FailWithLastError();
    return {};
  }
  if (found.type != FILE_TYPE_DISK) {  // a pipe or device has no file index
    Fail(ERROR_NOT_SUPPORTED);
    return {};
  }
  const BY_HANDLE_FILE_INFORMATION& info = found.info;
  char identity[64];
  std::snprintf(identity, sizeof identity, "%08lx:%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return identity;
}

}  // namespace vidmend
