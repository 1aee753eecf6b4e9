/*
 * Decides whether a card may be formatted after a copy pass. The pass fills a PassTally through
 * Record, RecordNotRegular and RecordSecondName. CountCardFiles then lists the source folder and
 * the rest of the card with CardCount, skipping every path in the tally's taken set and every
 * destination folder, so the tally must be complete before the count is made. JudgeFormat joins
 * the tally and the count into a FormatVerdict, and FirstNames, OtherFilesLine and CameraIndexPart
 * turn parts of it into text.
 */
#include "format_verdict.h"

#include <algorithm>
#include <cctype>

#include "vidmend.h"

namespace vidmend {
namespace {

// The most names FirstNames writes out before it only counts the rest.
constexpr std::size_t kNamesShown = 10;

std::string Upper(std::string text) {
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Relative(const std::string& path, const std::string& folder) {
  // Cuts folder off the front only where path begins with it, else returns path whole:
  // "/card/DCIM/A.JPG" with "/card/" gives "DCIM/A.JPG".
  return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

std::vector<std::string> RelativeAll(const std::vector<std::string>& paths,
                                     const std::string& folder) {
  std::vector<std::string> relative;
  for (const std::string& path : paths) relative.push_back(Relative(path, folder));
  return relative;
}

// The folder a system keeps on every volume it has seen, for itself.
bool IsSystemFolder(const FindEntry& entry) {
  // Only a folder of that name is passed over; a file so named is still counted.
  return entry.kind == EntryKind::Folder && SameAnyCase(entry.name, "System Volume Information");
}

// Lists the whole card once, each folder however many links reach it.
class CardCount {
 public:
  CardCount(FileHost& files, const CopyOptions& options, const PassTally& tally)
      : files_(files), source_(options.fromDirectory), tally_(tally) {
    for (const std::string& destination : Destinations(options)) {
      destinationPaths_.push_back(destination);
      const std::string identity = files.Identity(destination);
      // Every destination path is kept for the card-volume test, but only those with an identity
      // can be matched against sub-folders met in the walk.
      if (!identity.empty()) destinations_.insert(identity);
    }
  }

  CardFiles Count() {
    const std::string top = files_.Identity(source_);
    // Marking the source visited stops a link back to it, or the later listing from the card root,
    // from listing it a second time.
    if (!top.empty()) visited_.insert(top);
    // The source being a destination, or a destination on the same card volume, means formatting
    // would take copies with it.
    card_.holdsCopies = destinations_.count(top) != 0 || DestinationOnTheCard();
    // Formatting takes all of the card, not only the folder imported: the
    // rest of it is listed too, names then relative to its root.
    const std::string root = files_.CardRoot(source_);
    namesFrom_ = root.empty() ? source_ : root;
    Folder(source_);
    const std::string rootIdentity = root.empty() ? "" : files_.Identity(root);
    // The root is listed after the source only when its identity is known and not yet visited;
    // when the source is the root, it is not listed twice.
    if (!rootIdentity.empty() && visited_.insert(rootIdentity).second) Folder(root);
    return card_;
  }

 private:
  // A destination outside the source folder on the card itself: formatting
  // takes its copies as well.
  bool DestinationOnTheCard() {
    const std::string card = files_.CardVolume(source_);
    if (card.empty()) return false;
    for (const std::string& destination : destinationPaths_) {
      if (files_.CardVolume(destination) == card) return true;
    }
    return false;
  }

  void Folder(const std::string& folder) {
    std::vector<std::string> subFolders;
    FindEntry entry;
    const SearchHandle search = files_.FindFirst(folder + "*", entry);
    if (search == kInvalidHandle) {
      // A failed search with no error code counts as an empty folder; any error marks the card as
      // not listed whole.
      if (files_.LastError() != 0) card_.listedWhole = false;
      return;
    }
    do {
      if (entry.name.empty() || entry.name[0] == '.' || IsSystemFolder(entry)) continue;
      const std::string path = folder + entry.name;
      if (entry.kind == EntryKind::Folder) {
        subFolders.push_back(path + files_.Separator());
      } else if (entry.kind != EntryKind::Virtual) {
        File(path, entry.name);
      }
    } while (files_.FindNext(search, entry));
    // An error left by the last FindNext means the listing stopped part-way.
    if (files_.LastError() != 0) card_.listedWhole = false;
    files_.FindClose(search);
    // Sub-folders are gathered first and entered after the search is closed, in byte order of
    // their paths.
    std::sort(subFolders.begin(), subFolders.end());
    for (const std::string& sub : subFolders) {
      const std::string identity = files_.Identity(sub);
      // A destination folder is never entered; its copies only make holdsCopies true. A folder
      // without an identity is entered each time it is met, since links to it cannot be told.
      if (destinations_.count(identity)) {
        card_.holdsCopies = true;  // its copies are no files of the card to list
      } else if (identity.empty() || visited_.insert(identity).second) {
        Folder(sub);
      }
    }
  }

  void File(const std::string& path, const std::string& name) {
    // A file the pass took up is matched by its exact path, so it must be spelt as the pass
    // recorded it.
    if (tally_.taken.count(path)) return;
    if (IsCameraIndexFile(name)) {
      ++card_.cameraIndex;
      return;
    }
    const std::string relative = Relative(path, namesFrom_);
    // The first file sets firstOther whatever its name; later ones replace it only when smaller.
    // For "DCIM/B.JPG" then "A.TXT", others becomes 2 and firstOther "A.TXT".
    if (card_.others++ == 0 || relative < card_.firstOther) card_.firstOther = relative;
  }

  FileHost& files_;
  const std::string& source_;
  std::string namesFrom_;  // the folder the names of other files start from
  const PassTally& tally_;
  std::vector<std::string> destinationPaths_;
  std::set<std::string> destinations_;  // by identity
  std::set<std::string> visited_;
  CardFiles card_;
};

}  // namespace

void PassTally::Record(const FileReport& report) {
  taken.insert(report.sourcePath);
  // The later parts of a joined shot are in its one copy.
  taken.insert(report.joinedParts.begin(), report.joinedParts.end());
  ++recordings;
  // A report with no copies at all counts as not everywhere, as does one with any copy Missing.
  const bool everywhere =
      !report.copies.empty() &&
      std::all_of(report.copies.begin(), report.copies.end(), [](const DestinationCopy& copy) {
        return copy.state != CopyState::Missing;
      });
  // A recording not copied everywhere is listed only there; its time and read-back are not
  // checked.
  if (report.outcome != FileOutcome::Copied || !everywhere) {
    notEverywhere.push_back(report.sourcePath);
    return;
  }
  bool timeKept = true;
  bool readBack = true;
  for (const DestinationCopy& copy : report.copies) {
    // Only copies in state Made decide the time and read-back lists; copies in other states that
    // are not Missing leave them untouched.
    if (copy.state != CopyState::Made) continue;
    timeKept = timeKept && copy.creationTimeSet;
    readBack = readBack && copy.readBack;
  }
  if (!timeKept) withoutTime.push_back(report.sourcePath);
  if (!readBack) notReadBack.push_back(report.sourcePath);
}

// A file that is not regular counts as a recording, and always as one some destination lacks.
void PassTally::RecordNotRegular(const std::string& path) {
  taken.insert(path);
  ++recordings;
  notEverywhere.push_back(path);
}

// A second name only keeps the file out of the card's other files; it adds no recording.
void PassTally::RecordSecondName(const std::string& path) { taken.insert(path); }

bool IsCameraIndexFile(const std::string& name) {
  const std::string upper = Upper(name);
  // MGR_INFO carries no extension, so it is matched by its whole name.
  if (upper == "MGR_INFO") return true;
  // The extension is what follows the last full stop: "A.B.MOI" gives "MOI"; a name without one is
  // no index file.
  const std::size_t dot = upper.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = upper.substr(dot + 1);
  // AVCHD's as FAT names them and as exFAT does, thumbnails included.
  for (const char* index :
       {"MOI", "PGI", "CPI", "MPL", "BDM", "CLPI", "MPLS", "BDMV", "TDT", "TID"}) {
    if (extension == index) return true;
  }
  return false;
}

CardFiles CountCardFiles(FileHost& files, const CopyOptions& options, const PassTally& tally) {
  return CardCount(files, options, tally).Count();
}

FormatVerdict JudgeFormat(const CopyOptions& options, const PassTally& tally,
                          const CardFiles& card, bool completed) {
  FormatVerdict verdict;
  verdict.stopped = !completed;
  // The verdict is incomplete where either the walk or the card count missed a folder.
  verdict.incomplete = tally.walkIncomplete || !card.listedWhole;
  verdict.notEverywhere = RelativeAll(tally.notEverywhere, options.fromDirectory);
  verdict.withoutTime = RelativeAll(tally.withoutTime, options.fromDirectory);
  verdict.notReadBack = tally.notReadBack.size();
  verdict.recordings = tally.recordings;
  // A pass stopped part-way left recordings unread that are no other files.
  if (completed) verdict.card = card;
  // Requiring at least one recording keeps a pass that took up nothing from ever being safe.
  verdict.safe = completed && !verdict.card.holdsCopies && !verdict.incomplete &&
                 verdict.notEverywhere.empty() &&
                 verdict.withoutTime.empty() && verdict.notReadBack == 0 &&
                 verdict.recordings > 0 && card.others == 0;
  return verdict;
}

std::string FirstNames(const std::vector<std::string>& names) {
  std::string text;
  // Twelve names give the first ten joined by commas, then " and 2 more".
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    text += (i == 0 ? "" : ", ") + names[i];
  }
  if (names.size() > kNamesShown) {
    text += " and " + std::to_string(names.size() - kNamesShown) + " more";
  }
  return text;
}

std::string OtherFilesLine(const CardFiles& card) {
  // firstOther is the smallest relative name in byte order, not the first one listed.
  if (card.others == 0) return "";
  const bool one = card.others == 1;
  return "The card also holds " + std::to_string(card.others) +
         (one ? " file that was not copied (" : " files that were not copied (") +
         card.firstOther + (one ? "" : " and " + std::to_string(card.others - 1) + " more") +
         (one ? "): copy it before you format it." : "): copy them before you format it.");
}

std::string CameraIndexPart(const CardFiles& card) {
  // With 1 the text reads "camera index file", with any other count "camera index files".
  if (card.cameraIndex == 0) return "";
  return ", and " + std::to_string(card.cameraIndex) +
         (card.cameraIndex == 1 ? " camera index file, whose recording times the copies carry"
                                : " camera index files, whose recording times the copies carry");
}

}  // namespace vidmend
