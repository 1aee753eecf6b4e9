// Copying one source entry of a pass into its target.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "vidmend.h"

namespace vidmend {

// What lives for a whole pass, across its nested folders.
struct PassState {
  explicit PassState(std::size_t chunkSize) : chunk(chunkSize) {}

  std::vector<std::uint8_t> chunk;  // a multiple of the 2048-byte block
  // Copies made by this pass; none of them is replaced by a later source.
  std::set<std::string> targetsMade;
  // Identities of the folders from the top down to the one being walked.
  std::vector<std::string> walk;
};

// Copies entry of options.fromDirectory. Aborted when the user chose Abort.
FileOutcome CopyEntry(const Host& host, const CopyOptions& options, PassState& state,
                      const FindEntry& entry);

}  // namespace vidmend
