#include "folder_walk.h"

#include <algorithm>
#include <vector>

namespace vidmend {
namespace {

bool ByName(const FindEntry& a, const FindEntry& b) { return a.name < b.name; }

// The entries of one listing that keep takes, in byte order of their names
// (std::string compares its chars as unsigned), names beginning with a full
// stop left out. The search is closed before any entry is visited, so that a
// deep walk holds no search open per level.
struct Listing {
  std::vector<FindEntry> entries;
  bool started = false;  // the host delivered a first entry
  ErrorCode error = 0;   // why the listing failed, at its start or part-way

  bool Holds(const std::string& name) const {
    FindEntry probe;
    probe.name = name;
    return std::binary_search(entries.begin(), entries.end(), probe, ByName);
  }
};

template <typename Keep>
Listing ListFolder(FileHost& files, const std::string& pattern, Keep keep) {
  Listing listing;
  FindEntry entry;
  const SearchHandle search = files.FindFirst(pattern, entry);
  if (search == kInvalidHandle) {
    listing.error = files.LastError();
    return listing;
  }
  listing.started = true;
  do {
    if (!entry.name.empty() && entry.name[0] == '.') continue;
    if (keep(entry)) listing.entries.push_back(entry);
  } while (files.FindNext(search, entry));
  listing.error = files.LastError();
  files.FindClose(search);
  std::sort(listing.entries.begin(), listing.entries.end(), ByName);
  return listing;
}

class Walk {
 public:
  Walk(FileHost& files, WalkRules& rules, WalkVisitor& visitor)
      : files_(files), rules_(rules), visitor_(visitor) {}

  bool Folder(const std::string& folder) {
    const Listing recordings = ListFolder(files_, folder + "*." + rules_.extension,
                                          [](const FindEntry&) { return true; });
    if (recordings.error != 0) visitor_.FolderNotListed(folder, recordings.error);
    for (const FindEntry& entry : recordings.entries) {
      if (visitor_.Stopped()) return false;
      if (!Take(folder, entry)) return false;
    }
    if (recordings.started || recordings.error == 0) visitor_.FolderWalked(folder);
    // A folder that could not be opened cannot be listed a second time either.
    if (!rules_.recursive || (recordings.error != 0 && !recordings.started)) return true;

    // An entry not examined that the first listing delivered has been taken
    // up there already (opening it told what became of it).
    const Listing subFolders =
        ListFolder(files_, folder + "*", [&](const FindEntry& entry) {
          if (entry.kind == EntryKind::Folder) return true;
          return entry.kind == EntryKind::Unknown && entry.examineError != 0 &&
                 !recordings.Holds(entry.name);
        });
    if (subFolders.error != 0 && recordings.error == 0) {
      visitor_.FolderNotListed(folder, subFolders.error);
    }
    for (const FindEntry& entry : subFolders.entries) {
      if (visitor_.Stopped()) return false;
      if (entry.kind == EntryKind::Unknown) {
        visitor_.EntryNotExamined(folder + entry.name, entry.examineError);
        continue;
      }
      const std::string path = folder + entry.name + files_.Separator();
      if (Enter(path) && !Folder(path)) return false;
    }
    return true;
  }

  // True the first time a folder is met in this walk, unless it is excluded.
  bool Enter(const std::string& folder) {
    const std::string identity = files_.Identity(folder);
    if (identity.empty()) return true;
    if (rules_.excludedFolders.count(identity)) return false;
    return visited_.insert(identity).second;
  }

 private:
  // One entry that carries the extension; false when the visitor ends the walk.
  bool Take(const std::string& folder, const FindEntry& entry) {
    switch (entry.kind) {
      case EntryKind::Special:
        visitor_.SpecialFile(folder + entry.name);
        return true;
      case EntryKind::Virtual: return true;
      default: return visitor_.Entry(folder, entry);
    }
  }

  FileHost& files_;
  WalkRules& rules_;
  WalkVisitor& visitor_;
  std::set<std::string> visited_;
};

}  // namespace

bool WalkFolders(FileHost& files, const std::string& folder, WalkRules& rules,
                 WalkVisitor& visitor) {
  Walk walk(files, rules, visitor);
  walk.Enter(folder);  // the top folder is walked even where it is excluded
  return walk.Folder(folder);
}

bool FindEntryNamed(FileHost& files, const std::string& folder, const std::string& name,
                    FindEntry& entry) {
  FindEntry seen;
  const SearchHandle search = files.FindFirst(folder + name, seen);
  if (search == kInvalidHandle) return false;
  bool same = seen.name == name;
  while (!same && files.FindNext(search, seen)) same = seen.name == name;
  files.FindClose(search);
  if (same) entry = seen;
  return same;
}

}  // namespace vidmend
