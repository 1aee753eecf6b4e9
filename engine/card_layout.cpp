/*
 * Finds where a camcorder card stores its recordings by probing its root for the AVCHD folder
 * trees and the SD_VIDEO tree, with names matched in any case. Each probe builds a Candidate from
 * folder listings made through FileHost. FindCardLayout tries the probes in a fixed order and
 * prefers the first whose recordings were actually seen. It then drops the chosen folder's closing
 * separator. Every listing skips names beginning with a dot, and a folder that cannot be listed
 * counts as empty.
 */
#include "card_layout.h"

#include <array>
#include <vector>

#include "vidmend.h"

namespace vidmend {

namespace {

// name must be longer than end, so a file named just ".MTS" does not match.
bool EndsWithAnyCase(const std::string& name, const std::string& end) {
  return name.size() > end.size() &&
         SameAnyCase(name.substr(name.size() - end.size()), end);
}

// The entries of folder (ending in a separator) but for hidden ones; empty
// where it cannot be listed.
std::vector<FindEntry> Listing(FileHost& files, const std::string& folder) {
  std::vector<FindEntry> entries;
  FindEntry entry;
  // folder ends with a separator, so appending * lists every entry in it.
  const SearchHandle search = files.FindFirst(folder + "*", entry);
  if (search == kInvalidHandle) return entries;
  do {
    if (!entry.name.empty() && entry.name[0] != '.') entries.push_back(entry);
  } while (files.FindNext(search, entry));
  files.FindClose(search);
  return entries;
}

// The sub-folder of folder named name in any case, with a closing separator.
std::optional<std::string> SubFolder(FileHost& files, const std::string& folder,
                                     const std::string& name) {
  // The first match in listing order wins where two names differ only in case.
  for (const FindEntry& entry : Listing(files, folder)) {
    if (entry.kind == EntryKind::Folder && SameAnyCase(entry.name, name)) {
      return folder + entry.name + files.Separator();
    }
  }
  return std::nullopt;
}

// The folder at path (names under folder), if each step exists.
std::optional<std::string> FolderAt(FileHost& files, std::string folder,
                                    const std::vector<std::string>& path) {
  for (const std::string& name : path) {
    const std::optional<std::string> next = SubFolder(files, folder, name);
    if (!next) return std::nullopt;
    // Each step keeps the card's spelling, so the returned path is spelt as on the card.
    folder = *next;
  }
  return folder;
}

// Recordings of each kind in folder, and with deep in its sub-folders too.
struct RecordingCount {
  // Indexed like kStandardDefinitionExtensions.
  std::array<int, 3> ofKind{};
  int Total() const { return ofKind[0] + ofKind[1] + ofKind[2]; }
};
// The extensions as the dialog shows them, in the order that wins a tie.
constexpr std::array<const char*, 3> kStandardDefinitionExtensions = {"MOD", "TOD", "mpg"};

void CountRecordings(FileHost& files, const std::string& folder, bool deep,
                     RecordingCount& count) {
  for (const FindEntry& entry : Listing(files, folder)) {
    if (entry.kind == EntryKind::Folder) {
      // The recursion passes deep as false, so only folders directly under folder are searched:
      // files in SD_VIDEO/PRGnnn count, deeper ones do not.
      if (deep) CountRecordings(files, folder + entry.name + files.Separator(), false, count);
      continue;
    }
    for (std::size_t kind = 0; kind < kStandardDefinitionExtensions.size(); ++kind) {
      if (EndsWithAnyCase(entry.name, std::string(".") + kStandardDefinitionExtensions[kind])) {
        ++count.ofKind[kind];
      }
    }
  }
}

std::string WithoutClosingSeparator(std::string folder, char separator) {
  if (!folder.empty() && folder.back() == separator) folder.pop_back();
  return folder;
}

// A layout found together with whether recordings were seen in it, which decides precedence among
// layouts.
struct Candidate {
  CardLayout layout;
  bool holdsRecordings = false;
};

std::optional<Candidate> HighDefinition(FileHost& files, const std::string& root,
                                        const std::vector<std::string>& toBdmv) {
  const std::optional<std::string> bdmv = FolderAt(files, root, toBdmv);
  // An existing but empty BDMV is no candidate; one lacking a STREAM sub-folder still is.
  if (!bdmv || Listing(files, *bdmv).empty()) return std::nullopt;
  const std::optional<std::string> stream = SubFolder(files, *bdmv, "STREAM");
  Candidate candidate;
  // Without STREAM the path is built in upper case, and the candidate holds no recordings.
  candidate.layout.recordingsFolder = stream ? *stream : *bdmv + "STREAM";
  candidate.layout.extension = "MTS";
  if (stream) {
    for (const FindEntry& entry : Listing(files, *stream)) {
      candidate.holdsRecordings |= entry.kind != EntryKind::Folder && EndsWithAnyCase(entry.name, ".MTS");
    }
  }
  return candidate;
}

std::optional<Candidate> StandardDefinition(FileHost& files, const std::string& root) {
  const std::optional<std::string> sdVideo = SubFolder(files, root, "SD_VIDEO");
  if (!sdVideo || Listing(files, *sdVideo).empty()) return std::nullopt;
  RecordingCount count;
  CountRecordings(files, *sdVideo, true, count);
  RecordingCount extra;
  if (const std::optional<std::string> extMov = SubFolder(files, root, "EXTMOV")) {
    // Only files directly in EXTMOV count.
    CountRecordings(files, *extMov, false, extra);
  }
  Candidate candidate;
  // Recordings in EXTMOV move the folder up to the root, so that SD_VIDEO and EXTMOV both lie
  // under it.
  candidate.layout.recordingsFolder = extra.Total() > 0 ? root : *sdVideo;
  candidate.layout.copyFromSubDirs = true;
  std::size_t most = 0;
  // Picks the kind with the most files across both folders; only a strictly larger sum replaces
  // most, so 3 MOD and 3 TOD give MOD.
  for (std::size_t kind = 1; kind < count.ofKind.size(); ++kind) {
    if (count.ofKind[kind] + extra.ofKind[kind] > count.ofKind[most] + extra.ofKind[most]) {
      most = kind;
    }
  }
  candidate.holdsRecordings = count.Total() + extra.Total() > 0;
  // With no recordings the extension stays empty.
  if (candidate.holdsRecordings) candidate.layout.extension = kStandardDefinitionExtensions[most];
  return candidate;
}

}  // namespace

std::optional<CardLayout> FindCardLayout(FileHost& files, const std::string& root) {
  const char separator = files.Separator();
  const std::string folder = WithTrailingSeparator(root, separator);
  // The array's order sets precedence: PRIVATE/AVCHD/BDMV, then AVCHD/BDMV, then SD_VIDEO.
  const std::optional<Candidate> candidates[] = {
      HighDefinition(files, folder, {"PRIVATE", "AVCHD", "BDMV"}),
      HighDefinition(files, folder, {"AVCHD", "BDMV"}),
      StandardDefinition(files, folder),
  };
  const std::optional<Candidate>* chosen = nullptr;
  // The first candidate holding recordings wins at once; otherwise the first existing one is kept,
  // so a STREAM without MTS files loses to an SD_VIDEO holding MOD files.
  for (const std::optional<Candidate>& candidate : candidates) {
    if (!candidate) continue;
    if (candidate->holdsRecordings) {
      chosen = &candidate;
      break;
    }
    if (!chosen) chosen = &candidate;
  }
  if (!chosen) return std::nullopt;
  // The chosen layout is copied so that its folder can be rewritten.
  CardLayout layout = (*chosen)->layout;
  // The root itself is named as given: "E:" would not be the root of drive E.
  layout.recordingsFolder = layout.recordingsFolder == folder
                                ? root
                                : WithoutClosingSeparator(layout.recordingsFolder, separator);
  return layout;
}

}  // namespace vidmend
