#include "folder_sidecars.h"

#include <utility>

#include "name_parts.h"
#include "vidmend.h"

namespace vidmend {

bool FolderSidecars::Load(FileHost& files, const std::string& folder) {
  byBaseName_.clear();
  error_ = 0;
  FindEntry entry;
  const SearchHandle search = files.FindFirst(folder + "*." + kSidecarExtension, entry);
  if (search == kInvalidHandle) {
    error_ = files.LastError();
    return error_ == 0;
  }
  do {
    if (entry.kind == EntryKind::File) {
      byBaseName_.emplace(LowerCase(BaseName(entry.name)), SidecarEntry{entry.name, entry.size});
    }
  } while (files.FindNext(search, entry));
  error_ = files.LastError();  // a listing that failed part-way is no end
  files.FindClose(search);
  return error_ == 0;
}

std::optional<SidecarEntry> FolderSidecars::SidecarOf(const std::string& recordingName) const {
  const std::string base = BaseName(recordingName);
  const auto [first, last] = byBaseName_.equal_range(LowerCase(base));
  // Ranked by whether the base name matches exactly, then by byte order:
  // never by the order the folder lists them in.
  std::optional<SidecarEntry> chosen;
  const auto rank = [&base](const SidecarEntry& sidecar) {
    return std::make_pair(BaseName(sidecar.name) != base, sidecar.name);
  };
  for (auto it = first; it != last; ++it) {
    if (!chosen || rank(it->second) < rank(*chosen)) chosen = it->second;
  }
  return chosen;
}

}  // namespace vidmend
