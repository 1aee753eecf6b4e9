#include "folder_walk.h"

namespace vidmend {
namespace {

// Closes a directory search on every way out.
class ScopedSearch {
 public:
  ScopedSearch(FileHost& files, SearchHandle handle) : files_(files), handle_(handle) {}
  ScopedSearch(const ScopedSearch&) = delete;
  ScopedSearch& operator=(const ScopedSearch&) = delete;
  ~ScopedSearch() {
    if (handle_ != kInvalidHandle) files_.FindClose(handle_);
  }
  bool Next(FindEntry& entry) { return files_.FindNext(handle_, entry); }

 private:
  FileHost& files_;
  SearchHandle handle_;
};

enum class Listing { Done, Ended, NotListed };

// Calls visit for every entry matching pattern whose name does not begin with
// a full stop, until visit returns false (Ended).
template <typename Visit>
Listing ForEachEntry(FileHost& files, const std::string& pattern, Visit visit) {
  FindEntry entry;
  const SearchHandle handle = files.FindFirst(pattern, entry);
  if (handle == kInvalidHandle) {
    return files.LastError() == 0 ? Listing::Done : Listing::NotListed;
  }
  ScopedSearch search(files, handle);
  do {
    if (!entry.name.empty() && entry.name[0] == '.') continue;
    if (!visit(entry)) return Listing::Ended;
  } while (search.Next(entry));
  return Listing::Done;
}

class Walk {
 public:
  Walk(FileHost& files, WalkRules& rules, WalkVisitor& visitor)
      : files_(files), rules_(rules), visitor_(visitor) {}

  bool Folder(const std::string& folder) {
    const Listing listing = ForEachEntry(
        files_, folder + "*." + rules_.extension, [&](const FindEntry& entry) {
          if (visitor_.Stopped()) return false;
          switch (entry.kind) {
            case EntryKind::Special:
              visitor_.SpecialFile(folder + entry.name);
              return true;
            case EntryKind::Virtual: return true;
            default: return visitor_.Entry(folder, entry);
          }
        });
    if (listing == Listing::NotListed) {
      visitor_.FolderNotListed(folder, files_.LastError());
      return true;
    }
    if (listing == Listing::Ended) return false;
    if (!rules_.recursive) return true;

    const Listing subFolders =
        ForEachEntry(files_, folder + "*", [&](const FindEntry& entry) {
          if (visitor_.Stopped()) return false;
          if (entry.kind != EntryKind::Folder) return true;
          const std::string path = folder + entry.name + files_.Separator();
          if (!Enter(path)) return true;
          return Folder(path);
        });
    if (subFolders == Listing::NotListed) {
      visitor_.FolderNotListed(folder, files_.LastError());
    }
    return subFolders != Listing::Ended;
  }

  // True the first time a folder is met in this walk, unless it is excluded.
  bool Enter(const std::string& folder) {
    const std::string identity = files_.Identity(folder);
    if (identity.empty()) return true;
    if (rules_.excludedFolders.count(identity)) return false;
    return visited_.insert(identity).second;
  }

 private:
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

}  // namespace vidmend
