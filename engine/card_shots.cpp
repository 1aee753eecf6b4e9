#include "card_shots.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "formats/play_list.h"
#include "mended_chunk.h"
#include "name_parts.h"
#include "vidmend.h"

namespace vidmend {
namespace {

constexpr char kStreamFolder[] = "stream";
constexpr char kPlayListFolder[] = "playlist";
constexpr char kPlayListExtension[] = "MPL";
// A playlist holds a few kilobytes; a larger file is none.
constexpr std::size_t kMostPlayListBytes = 1024 * 1024;

// The entries a search of pattern delivers, in byte order of their names;
// false where the folder could not be listed to its end.
bool ListEntries(FileHost& files, const std::string& pattern, std::vector<FindEntry>& entries) {
  FindEntry entry;
  const SearchHandle search = files.FindFirst(pattern, entry);
  if (search == kInvalidHandle) return files.LastError() == 0;
  do {
    if (!entry.name.empty() && entry.name[0] != '.') entries.push_back(entry);
  } while (files.FindNext(search, entry));
  const bool whole = files.LastError() == 0;
  files.FindClose(search);
  std::sort(entries.begin(), entries.end(),
            [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  return whole;
}

// The last name of folder, a path ending in separator.
std::string LastName(const std::string& folder, char separator) {
  const std::string inside = folder.substr(0, folder.size() - 1);
  return inside.substr(inside.rfind(separator) + 1);  // from the start where none
}

// The bytes of a playlist; empty where it cannot be read or is too large.
std::optional<std::vector<std::uint8_t>> ReadPlayList(FileHost& files, const std::string& path,
                                                      std::uint64_t size) {
  if (size > kMostPlayListBytes) return std::nullopt;
  const FileHandle file = files.OpenSource(path);
  if (file == kInvalidHandle) return std::nullopt;
  // One byte more than the search saw shows a file that grew meanwhile.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t filled = 0;
  const bool read = FillChunk(files, file, bytes, filled);
  files.CloseFile(file);
  if (!read || filled > size) return std::nullopt;
  bytes.resize(filled);
  return bytes;
}

}  // namespace

void PassShots::Load(FileHost& files, const std::string& folder, const std::string& extension) {
  shots_.clear();
  shotOfClip_.clear();
  problem_.clear();
  const char separator = files.Separator();
  if (folder.size() < 2 || LowerCase(LastName(folder, separator)) != kStreamFolder) return;
  std::string card = folder.substr(0, folder.size() - LastName(folder, separator).size() - 1);
  if (card.empty()) card = std::string(".") + separator;

  std::vector<FindEntry> beside;
  ListEntries(files, card + "*", beside);
  std::vector<FindEntry> playLists;
  for (const FindEntry& entry : beside) {
    if (entry.kind != EntryKind::Folder || LowerCase(entry.name) != kPlayListFolder) continue;
    if (!ListEntries(files, card + entry.name + separator + "*." + kPlayListExtension,
                     playLists)) {
      problem_ = "the playlists could not be listed";
    }
    for (FindEntry& list : playLists) list.name = entry.name + separator + list.name;
    break;
  }
  if (playLists.empty()) return;

  std::vector<FindEntry> recordings;
  ListEntries(files, folder + "*." + extension, recordings);
  std::map<std::string, FindEntry> byClip;
  // Only a regular file can be a part: a pipe or a device named like one is
  // never opened, and so is a part missing.
  for (const FindEntry& entry : recordings) {
    if (entry.kind == EntryKind::File) byClip.emplace(LowerCase(BaseName(entry.name)), entry);
  }

  for (const FindEntry& list : playLists) {
    if (list.kind != EntryKind::File) continue;
    const auto bytes = ReadPlayList(files, card + list.name, list.size);
    const PlayList parsed = bytes ? ParsePlayList(*bytes) : PlayList{};
    if (!parsed.valid) {
      problem_ = "playlist " + list.name + " not read" +
                 (parsed.problem.empty() ? "" : ": " + parsed.problem);
      continue;
    }
    for (const std::vector<std::string>& clips : ShotsOf(parsed)) {
      if (clips.size() < 2) continue;
      // A clip that another shot holds already, or that one shot names twice,
      // is no part of a shot that can be joined: its parts stay apart.
      std::set<std::string> names;
      bool taken = false;
      for (const std::string& clip : clips) {
        const std::string name = LowerCase(clip);
        taken = taken || shotOfClip_.count(name) || !names.insert(name).second;
      }
      if (taken) continue;
      Shot shot;
      for (const std::string& clip : clips) {
        const auto found = byClip.find(LowerCase(clip));
        if (found == byClip.end()) {
          shot.missing.push_back(clip);
        } else {
          shot.parts.push_back(found->second);
        }
        shotOfClip_.emplace(LowerCase(clip), shots_.size());
      }
      shots_.push_back(shot);
    }
  }
}

ShotPlan PassShots::Of(FileHost& files, const std::string& folder, const FindEntry& entry,
                       const std::string& extension) {
  if (folder_ != folder) {
    folder_ = folder;
    Load(files, folder, extension);
  }
  ShotPlan plan;
  const auto found = shotOfClip_.find(LowerCase(BaseName(entry.name)));
  if (found == shotOfClip_.end()) {
    plan.note = problem_.empty() ? "" : problem_ + ": each file copied as its own recording";
    return plan;
  }
  const Shot& shot = shots_[found->second];
  if (!shot.missing.empty()) {
    std::string missing;
    for (const std::string& clip : shot.missing) missing += (missing.empty() ? "" : ", ") + clip;
    plan.note = "the playlist joins it with " + missing +
                ", which is not on the card: copied as its own recording";
    return plan;
  }
  if (LowerCase(shot.parts.front().name) != LowerCase(entry.name)) {
    plan.kind = ShotPlan::LaterPart;
    return plan;
  }
  plan.kind = ShotPlan::FirstPart;
  plan.laterParts.assign(shot.parts.begin() + 1, shot.parts.end());
  return plan;
}

}  // namespace vidmend
