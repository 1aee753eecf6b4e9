/*
 * Looks below a copy's source folder for recordings of the known camcorder kinds other than the
 * one the pass copies, and words what it finds. KindCounter walks the tree depth-first in name
 * order, within fixed bounds of depth, folders and entries. It keeps out of the target folder and
 * out of any folder it has already walked, and tallies each kind's files and where they lie.
 * FindOtherRecordings then picks the kind with the most files; on a tie, the kind listed earlier
 * in kRecordingKinds wins.
 */
#include "recording_kinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace vidmend {
namespace {

// A card's recordings lie a few folders below its root (AVCHD's
// PRIVATE/AVCHD/BDMV/STREAM the deepest); a look past that, or through more
// folders and entries than a card holds, would walk a whole disk given as the
// source.
constexpr int kDeepest = 4;
constexpr int kMostFolders = 200;
constexpr int kMostEntries = 20000;

// Only the text after the last dot is matched, in any letter case, so "clip.mod" is of the MOD
// kind; a name with no dot is of none.
const RecordingKind* KindOf(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return nullptr;
  for (const RecordingKind& kind : kRecordingKinds) {
    if (SameAnyCase(name.substr(dot + 1), kind.extension)) return &kind;
  }
  return nullptr;
}

// The recordings of each known kind below a source folder, by kind, found by
// a bounded walk that keeps out of the target folder.
class KindCounter {
 public:
  KindCounter(FileHost& files, const CopyOptions& options)
      : files_(files),
        source_(options.fromDirectory),
        target_(files.Identity(options.toDirectory)) {}

  void Walk(const std::string& folder, int depth) {
    // The count rises even on calls that return at once, so the 201st folder reached and every
    // later one are passed over.
    if (++foldersSeen_ > kMostFolders || entriesSeen_ > kMostEntries) return;
    const std::string identity = files_.Identity(folder);
    // A folder whose identity cannot be told is still walked; one equal to the target, or already
    // reached by another path, is not.
    if (!identity.empty() && (identity == target_ || !walked_.insert(identity).second)) return;
    std::vector<std::string> subFolders;
    FindEntry entry;
    const SearchHandle search = files_.FindFirst(folder + "*", entry);
    if (search == kInvalidHandle) return;
    do {
      if (++entriesSeen_ > kMostEntries) break;
      if (entry.name.empty() || entry.name[0] == '.') continue;
      if (entry.kind == EntryKind::Folder) {
        subFolders.push_back(entry.name);
      } else if (entry.kind == EntryKind::File) {
        if (const RecordingKind* kind = KindOf(entry.name)) Count(*kind, folder, entry.name);
      }
    } while (files_.FindNext(search, entry));
    files_.FindClose(search);
    // The source folder is depth 0, so folders four levels below it are listed but never entered.
    if (depth == kDeepest) return;
    std::sort(subFolders.begin(), subFolders.end());
    for (const std::string& name : subFolders) {
      Walk(folder + name + files_.Separator(), depth + 1);
    }
  }

  const std::map<const RecordingKind*, RecordingsFound>& Found() const { return found_; }

 private:
  void Count(const RecordingKind& kind, const std::string& folder, const std::string& name) {
    RecordingsFound& found = found_[&kind];
    // below is the folder's path past the source, such as "SD_VIDEO/". top keeps only its first
    // part. For the source folder itself, find gives npos, npos + 1 wraps to 0, and top is empty.
    const std::string below = folder.substr(std::min(folder.size(), source_.size()));
    const std::string top = below.substr(0, below.find(files_.Separator()) + 1);
    if (found.files == 0) {
      found.kind = &kind;
      found.extension = name.substr(name.rfind('.') + 1);
      found.folder = top;
    } else if (found.folder != top) {
      found.folder.clear();
    }
    if (!below.empty()) found.inSubFolders = true;
    ++found.files;
  }

  FileHost& files_;
  std::string source_;
  std::string target_;
  std::set<std::string> walked_;
  int foldersSeen_ = 0;
  int entriesSeen_ = 0;
  std::map<const RecordingKind*, RecordingsFound> found_;
};

}  // namespace

std::optional<RecordingsFound> FindOtherRecordings(FileHost& files, const CopyOptions& options) {
  KindCounter counter(files, options);
  counter.Walk(options.fromDirectory, 0);
  std::optional<RecordingsFound> most;
  for (const RecordingKind& kind : kRecordingKinds) {
    if (SameAnyCase(kind.extension, options.fromExtension)) continue;
    const auto found = counter.Found().find(&kind);
    if (found == counter.Found().end()) continue;
    if (!most || found->second.files > most->files) most = found->second;
  }
  return most;
}

std::string HoldsText(const RecordingsFound& found, const std::string& sourceFolder) {
  return (found.folder.empty() ? sourceFolder : found.folder) + " holds " +
         std::to_string(found.files) + " ." + found.extension +
         (found.files == 1 ? " recording" : " recordings");
}

bool NeedsCopyExtension(const RecordingsFound& found) {
  return !SameAnyCase(found.kind->copyExtension, found.kind->extension);
}

}  // namespace vidmend
