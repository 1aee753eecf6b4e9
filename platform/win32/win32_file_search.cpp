// Directory search of the Windows file host.
#include "search_filter.h"
#include "wall_clock.h"
#include "win32_file_search.h"

namespace vidmend {

namespace {

FindEntry EntryFrom(const WIN32_FIND_DATAA& data) {
  FindEntry entry;
  entry.name = data.cFileName;
  const FileTimeTicks created =
      (static_cast<FileTimeTicks>(data.ftCreationTime.dwHighDateTime) << 32) |
      data.ftCreationTime.dwLowDateTime;
  entry.timeCreate = WallClockSecondsFromUtcTicks(created);
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.kind = folder ? EntryKind::Folder : EntryKind::File;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

}  // namespace

SearchHandle Win32FileHost::FindFirst(const std::string& pattern, FindEntry& entry) {
  auto search = std::make_unique<Search>();
  search->wildcard = SplitSearchPattern(pattern).wildcard;
  // The basic level leaves out the short names, which nothing here reads.
  search->find = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &search->data,
                                  FindExSearchNameMatch, nullptr, 0);
  if (search->find == INVALID_HANDLE_VALUE) {
    // A folder that holds nothing that matches is no failure.
    const DWORD error = GetLastError();
    Fail(error == ERROR_FILE_NOT_FOUND ? 0 : error);
    return kInvalidHandle;
  }
  search->pending = true;
  if (!ReadNextMatch(*search, entry)) {
    ::FindClose(search->find);
    if (lastError_ == ERROR_NO_MORE_FILES) lastError_ = 0;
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
      return FailWithLastError();  // ERROR_NO_MORE_FILES at the end
    }
    search.pending = false;
    if (NameMatchesWildcard(search.wildcard, search.data.cFileName)) {
      entry = EntryFrom(search.data);
      return true;
    }
  }
}

}  // namespace vidmend
