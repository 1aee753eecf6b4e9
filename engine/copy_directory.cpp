#include <algorithm>

#include "copy_file.h"
#include "vidmend.h"

namespace vidmend {
namespace {

constexpr std::size_t kChunkSize = 1024 * 1024;  // 512 blocks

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

// Calls visit for every entry matching pattern whose name does not begin with
// a full stop, until visit returns false. Returns false in that case.
template <typename Visit>
bool ForEachEntry(FileHost& files, const std::string& pattern, Visit visit) {
  FindEntry entry;
  const SearchHandle handle = files.FindFirst(pattern, entry);
  if (handle == kInvalidHandle) return true;
  ScopedSearch search(files, handle);
  do {
    if (!entry.name.empty() && entry.name[0] == '.') continue;
    if (!visit(entry)) return false;
  } while (search.Next(entry));
  return true;
}

bool CopyFolder(const Host& host, const CopyOptions& options, PassState& state) {
  FileHost& files = host.files;
  const bool filesDone = ForEachEntry(
      files, options.fromDirectory + "*." + options.fromExtension,
      [&](const FindEntry& entry) {
        return CopyEntry(host, options, state, entry) != FileOutcome::Aborted;
      });
  if (!filesDone) return false;
  if (!options.copyFromSubDirs) return true;

  return ForEachEntry(files, options.fromDirectory + "*", [&](const FindEntry& entry) {
    const std::string path = options.fromDirectory + entry.name;
    if (files.IsReadableFile(path)) return true;
    const std::string identity = files.FolderIdentity(path);
    if (!identity.empty() &&
        std::find(state.walk.begin(), state.walk.end(), identity) != state.walk.end()) {
      return true;  // a link back up the walk: that folder is being copied already
    }
    CopyOptions subFolder = options;
    subFolder.fromDirectory = path + files.Separator();
    state.walk.push_back(identity);
    const bool done = CopyFolder(host, subFolder, state);
    state.walk.pop_back();
    return done;
  });
}

}  // namespace

bool CopyDirectory(const Host& host, const CopyOptions& options) {
  PassState state(kChunkSize);
  state.walk.push_back(host.files.FolderIdentity(options.fromDirectory));
  return CopyFolder(host, options, state);
}

}  // namespace vidmend
