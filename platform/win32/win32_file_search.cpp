// Directory search of the Windows file host.
#include "device_path.h"
#include "path_info.h"
#include "search_filter.h"
#include "wall_clock.h"
#include "win32_file_search.h"

namespace vidmend {

namespace {

// Reparse tags of the special files that a Linux subsystem keeps on NTFS.
constexpr DWORD kSocketTag = 0x80000023;       // IO_REPARSE_TAG_AF_UNIX
constexpr DWORD kFifoTag = 0x80000024;         // IO_REPARSE_TAG_LX_FIFO
constexpr DWORD kCharDeviceTag = 0x80000025;   // IO_REPARSE_TAG_LX_CHR
constexpr DWORD kBlockDeviceTag = 0x80000026;  // IO_REPARSE_TAG_LX_BLK

// The kind and size of what a link leads to, asked of the file system without
// reading from it; Unknown where it leads nowhere, or where the system would
// not tell (with its reason).
void FollowLink(const std::string& path, FindEntry& entry) {
  PathInfo target;
  if (!QueryPath(path, target)) {
    const DWORD error = GetLastError();
    const bool nowhere = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_CANT_RESOLVE_FILENAME;
    entry.kind = EntryKind::Unknown;
    entry.examineError = nowhere ? 0 : error;
  } else if (target.type != FILE_TYPE_DISK) {
    entry.kind = EntryKind::Special;
  } else if (target.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    entry.kind = EntryKind::Folder;
  } else {
    entry.kind = EntryKind::File;
    entry.size = (static_cast<std::uint64_t>(target.info.nFileSizeHigh) << 32) |
                 target.info.nFileSizeLow;
  }
}

FindEntry EntryFrom(const std::string& folder, const WIN32_FIND_DATAA& data, bool localStamps,
                    const OffsetAtMoment& offsetAt) {
  FindEntry entry;
  entry.name = data.cFileName;
  entry.timeCreate =
      WallClockSecondsFromUtcTicks(TicksOf(data.ftCreationTime), localStamps, offsetAt);
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const bool folderEntry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.kind = folderEntry ? EntryKind::Folder : EntryKind::File;
  if (!folderEntry && NamesADevice(folder + entry.name)) {
    entry.kind = EntryKind::Special;
  } else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // dwReserved0 holds the reparse tag; other tags (cloud placeholders,
    // deduplicated files) are files or folders as their attributes say.
    switch (data.dwReserved0) {
      case IO_REPARSE_TAG_SYMLINK:
      case IO_REPARSE_TAG_MOUNT_POINT: FollowLink(folder + entry.name, entry); break;
      case kSocketTag:
      case kFifoTag:
      case kCharDeviceTag:
      case kBlockDeviceTag: entry.kind = EntryKind::Special; break;
      default: break;
    }
  }
  return entry;
}

}  // namespace

SearchHandle Win32FileHost::FindFirst(const std::string& pattern, FindEntry& entry) {
  auto search = std::make_unique<Search>();
  SearchPattern parts = SplitSearchPattern(pattern);
  search->folder = std::move(parts.folder);
  search->wildcard = std::move(parts.wildcard);
  // The basic level leaves out the short names, which nothing here reads.
  search->find = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &search->data,
                                  FindExSearchNameMatch, nullptr, 0);
  if (search->find == INVALID_HANDLE_VALUE) {
    // A folder that holds nothing that matches is no failure.
    const DWORD error = GetLastError();
    Fail(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error);
    return kInvalidHandle;
  }
  search->pending = true;
  search->localStamps = !CardVolume(search->folder.empty() ? "." : search->folder).empty();
  // Nothing that matches leaves LastError() 0: the folder was read.
  if (!ReadNextMatch(*search, entry)) {
    ::FindClose(search->find);
    return kInvalidHandle;
  }
  const SearchHandle handle = nextSearch_++;
  searches_.emplace(handle, std::move(search));
  return handle;
}

bool Win32FileHost::FindNext(SearchHandle handle, FindEntry& entry) {
  const auto found = searches_.find(handle);
  if (found == searches_.end()) return Fail(ERROR_INVALID_HANDLE);
  return ReadNextMatch(*found->second, entry);
}

void Win32FileHost::FindClose(SearchHandle handle) {
  const auto found = searches_.find(handle);
  if (found == searches_.end()) return;
  ::FindClose(found->second->find);
  searches_.erase(found);
}

bool Win32FileHost::ReadNextMatch(Search& search, FindEntry& entry) {
  for (;;) {
    if (!search.pending && !FindNextFileA(search.find, &search.data)) {
      const DWORD error = GetLastError();
      return Fail(error == ERROR_NO_MORE_FILES ? 0 : error);  // any other: listing failed
    }
    search.pending = false;
    if (NameMatchesWildcard(search.wildcard, search.data.cFileName)) {
      entry = EntryFrom(search.folder, search.data, search.localStamps, offsetAt_);
      return true;
    }
  }
}

}  // namespace vidmend
