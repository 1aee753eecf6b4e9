#include "recording_kinds.h"

#include <algorithm>
#include <cctype>

#include "pass_plan.h"

namespace vidmend {
namespace {

bool SameExtension(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Counts the files of one kind, and where they lie below the source folder.
class KindCounter : public WalkVisitor {
 public:
  KindCounter(const RecordingKind& kind, std::string source, char separator)
      : source_(std::move(source)), separator_(separator) {
    found_.kind = &kind;
  }

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    if (entry.kind != EntryKind::File) return true;
    const std::string below = folder.substr(std::min(folder.size(), source_.size()));
    const std::string top = below.substr(0, below.find(separator_) + 1);
    if (found_.files == 0) {
      const auto dot = entry.name.rfind('.');
      found_.extension = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
      found_.folder = top;
    } else if (found_.folder != top) {
      found_.folder.clear();
    }
    if (!below.empty()) found_.inSubFolders = true;
    ++found_.files;
    return true;
  }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode) override {}
  void EntryNotExamined(const std::string&, ErrorCode) override {}

  const RecordingsFound& Found() const { return found_; }

 private:
  std::string source_;
  char separator_;
  RecordingsFound found_;
};

}  // namespace

std::optional<RecordingsFound> FindOtherRecordings(FileHost& files, const CopyOptions& options) {
  std::optional<RecordingsFound> most;
  for (const RecordingKind& kind : kRecordingKinds) {
    if (SameExtension(kind.extension, options.fromExtension)) continue;
    CopyOptions other = options;
    other.fromExtension = kind.extension;
    other.copyFromSubDirs = true;
    WalkRules rules = PassWalkRules(files, other);
    KindCounter counter(kind, options.fromDirectory, files.Separator());
    WalkFolders(files, options.fromDirectory, rules, counter);
    if (counter.Found().files > (most ? most->files : 0)) most = counter.Found();
  }
  return most;
}

std::string HoldsText(const RecordingsFound& found, const std::string& sourceFolder) {
  return (found.folder.empty() ? sourceFolder : found.folder) + " holds " +
         std::to_string(found.files) + " ." + found.extension +
         (found.files == 1 ? " recording" : " recordings");
}

bool NeedsCopyExtension(const RecordingsFound& found) {
  return !SameExtension(found.kind->copyExtension, found.kind->extension);
}

}  // namespace vidmend
