// A file that already stands at a copy's name: the same copy made by an
// earlier run (a card imported again), or another file whose name it takes.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "host.h"
#include "target_name.h"

namespace vidmend {

// What stands at a copy's name, against the copy that the pass would write.
enum class ExistingFile {
  None,        // nothing: the name is free
  SameAsCopy,  // a file holding, byte for byte, the mended bytes of the source
  Other,       // anything else, or a file that could not be read to the end
};

// Compares what stands at path with the mended bytes of the source, the files
// parts of folder one after the other (a shot's parts, or one file), chunk by
// chunk through the host's reads (the source opened afresh, and only where
// each part is still the file found as its entry): sizes first, so a file of
// another size is never read. A copy that
// this pass made (by identity, in copiesMade) is another recording's: Other.
// aspect is the one the copy's sequence headers are set to, where they are.
// hashOfCopy, where given, receives the hash of a file found SameAsCopy.
ExistingFile CompareWithCopy(const Host& host, const std::string& folder,
                             const std::vector<FindEntry>& parts, const std::string& path,
                             std::size_t chunkSize,
                             const std::set<std::string>& copiesMade,
                             std::optional<DisplayAspect> aspect = std::nullopt,
                             std::string* hashOfCopy = nullptr);

// target with "-number" before its extension: NAME-1.EXT, NAME-2.EXT, ...
TargetPath NumberedTarget(const TargetPath& target, int number);

// Where the copy of the source goes, and whether it is there already. Without
// keepBoth it is always target; with it, a name taken by another file passes
// on to the first numbered name that is free or holds this copy.
// With hashCopy, a copy found there has its bytes hashed on the way.
struct CopyPlace {
  TargetPath target;
  bool alreadyCopied = false;
  std::string hash;  // of the copy already there, where asked for
};
CopyPlace PlaceCopy(const Host& host, const std::string& folder,
                    const std::vector<FindEntry>& parts, const TargetPath& target,
                    bool keepBoth, std::size_t chunkSize,
                    const std::set<std::string>& copiesMade,
                    std::optional<DisplayAspect> aspect = std::nullopt, bool hashCopy = false);

}  // namespace vidmend
