// Copying one source entry of a pass into its target.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "card_shots.h"
#include "content_hash.h"
#include "destination_workers.h"
#include "format_verdict.h"
#include "folder_walk.h"
#include "host.h"
#include "recording_sidecar.h"
#include "vidmend.h"

namespace vidmend {

// What lives for a whole pass, across its nested folders.
struct PassState {
  // A pass into destinations folders, whose writers run on threads of their
  // own where writersOnThreads is set.
  PassState(std::size_t chunkSize, const CopyChecks& checks, std::size_t destinations,
            bool writersOnThreads)
      : chunk(chunkSize), checks(checks),
        writers(std::make_unique<DestinationWorkers>(destinations, writersOnThreads)),
        readBackChunks(destinations) {}

  std::vector<std::uint8_t> chunk;  // a multiple of the 2048-byte block
  CopyChecks checks;
  ContentHash written;  // of the copy being written
  // Copies made by this pass, by path and by identity (which also catches a
  // name that a case-blind file system takes for another); none of them is
  // replaced by a later source.
  std::set<std::string> targetsMade;
  std::set<std::string> copiesMade;
  // Identities of the files the pass reads; none of them is ever replaced.
  std::set<std::string> sources;
  // The walk's rules; every folder that receives a copy is excluded from it.
  WalkRules walk;
  PassSidecars sidecars;
  // The time the copy being written gets, as wall-clock fields, where it is
  // not its source's (its sidecar's).
  std::optional<CalendarTime> copyTime;
  // The aspect the sequence headers of the recording being copied are set
  // to; empty: they are not looked at.
  std::optional<DisplayAspect> aspect;
  // The writers of the destinations, one each, on threads where the host
  // allows it and there are several; and a buffer each for reading back.
  std::unique_ptr<DestinationWorkers> writers;
  std::vector<std::vector<std::uint8_t>> readBackChunks;
  // What the pass did to each recording, for the verdict; none where not asked.
  PassTally* tally = nullptr;
  // The recording last copied is a transport stream, passed on unmended.
  bool transportStream = false;
};

// Copies entry of options.fromDirectory. Aborted when the user chose Abort;
// Copied also where its copy was there already. shot.laterParts, where given,
// are the rest of a shot that the camera split across files, entry its first
// part: they are copied after it into the same one copy, named and dated
// after entry, and a part that cannot be read fails the whole copy.
FileOutcome CopyEntry(const Host& host, const CopyOptions& options, PassState& state,
                      const FindEntry& entry, const ShotPlan& shot = {});


}  // namespace vidmend
