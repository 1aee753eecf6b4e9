#include "existing_copy.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "content_hash.h"
#include "mended_chunk.h"
#include "source_parts.h"

namespace vidmend {
namespace {

// Numbered names tried before the last one is left to fail at its creation.
constexpr int kMostNumberedNames = 9999;

// Reads both files to their ends; true where the existing one holds exactly
// the mended bytes of the source. hash, where given, gets the existing bytes.
bool SameBytes(const Host& host, SourceParts& source, FileHandle existing,
               std::size_t chunkSize, std::optional<DisplayAspect> aspect, ContentHash* hash) {
  ChunkMender mender(aspect);
  std::vector<std::uint8_t> mended(chunkSize);
  std::vector<std::uint8_t> stored(chunkSize);
  for (;;) {
    std::size_t mendedSize = 0;
    std::size_t storedSize = 0;
    if (!source.Fill(mended, mendedSize) ||
        !FillChunk(host.files, existing, stored, storedSize) || mendedSize != storedSize) {
      return false;
    }
    if (mendedSize == 0) return true;
    FileReport uncounted;
    mender.Mend(mended.data(), mendedSize, uncounted);
    if (std::memcmp(mended.data(), stored.data(), mendedSize) != 0) return false;
    if (hash != nullptr) hash->Add(stored.data(), storedSize);
    if (host.user.StopRequested()) return false;
  }
}

}  // namespace

ExistingFile CompareWithCopy(const Host& host, const std::string& folder,
                             const std::vector<FindEntry>& parts, const std::string& path,
                             std::size_t chunkSize,
                             const std::set<std::string>& copiesMade,
                             std::optional<DisplayAspect> aspect, std::string* hashOfCopy) {
  FileHost& files = host.files;
  // A link holds no copy: the file it leads to may go at any time. A link
  // to nowhere takes the name all the same.
  if (files.IsLink(path)) return ExistingFile::Other;
  const std::string identity = files.Identity(path);
  if (identity.empty()) return ExistingFile::None;
  // Neither the source itself (a folder copied into itself) nor the copy of
  // another source of this pass (two recordings of one second) was copied
  // from it.
  if (copiesMade.count(identity)) return ExistingFile::Other;
  for (const FindEntry& part : parts) {
    if (identity == files.Identity(folder + part.name)) return ExistingFile::Other;
  }
  const FileHandle existing = files.OpenSource(path);
  if (existing == kInvalidHandle) return ExistingFile::Other;
  // Handles of its own read the source, so the pass's stay where they are.
  // Another file put in a part's place since it was found is no copy of the
  // recording the pass holds open.
  SourceParts source(files);
  bool same = false;
  ContentHash hash;
  if (source.OpenFound(folder, parts)) {
    const auto sourceSize = source.Size();
    const auto existingSize = files.SizeOf(existing);
    same = (!sourceSize || !existingSize || *sourceSize == *existingSize) &&
           SameBytes(host, source, existing, chunkSize, aspect,
                     hashOfCopy != nullptr ? &hash : nullptr);
  }
  source.Close();
  files.CloseFile(existing);
  if (same && hashOfCopy != nullptr) *hashOfCopy = hash.Hex();
  return same ? ExistingFile::SameAsCopy : ExistingFile::Other;
}

TargetPath NumberedTarget(const TargetPath& target, int number) {
  const std::string suffix = "-" + std::to_string(number);
  std::size_t dot = target.baseName.rfind('.');
  if (dot == std::string::npos) dot = target.baseName.size();
  TargetPath numbered = target;
  numbered.baseName = target.baseName.substr(0, dot) + suffix + target.baseName.substr(dot);
  numbered.path = target.path.substr(0, target.path.size() - target.baseName.size()) +
                  numbered.baseName;
  return numbered;
}

CopyPlace PlaceCopy(const Host& host, const std::string& folder,
                    const std::vector<FindEntry>& parts, const TargetPath& target,
                    bool keepBoth, std::size_t chunkSize,
                    const std::set<std::string>& copiesMade,
                    std::optional<DisplayAspect> aspect, bool hashCopy) {
  CopyPlace place{target, false, {}};
  for (int number = 1; !host.user.StopRequested(); ++number) {
    const ExistingFile existing =
        CompareWithCopy(host, folder, parts, place.target.path, chunkSize, copiesMade, aspect,
                        hashCopy ? &place.hash : nullptr);
    if (existing == ExistingFile::SameAsCopy) {
      place.alreadyCopied = true;
      return place;
    }
    if (existing == ExistingFile::None || !keepBoth || number > kMostNumberedNames) {
      return place;
    }
    place.target = NumberedTarget(target, number);
  }
  return place;
}

}  // namespace vidmend
