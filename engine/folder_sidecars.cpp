#include "folder_sidecars.h"

#include "name_parts.h"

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
  std::optional<SidecarEntry> chosen;
  for (auto it = first; it != last; ++it) {
    const SidecarEntry& sidecar = it->second;
    if (BaseName(sidecar.name) == base) return sidecar;
    if (!chosen || sidecar.name < chosen->name) chosen = sidecar;
  }
  return chosen;
}

}  // namespace vidmend
