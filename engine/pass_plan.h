// What a pass will take, known before its first copy: by the walk's rules and
// without opening a file.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "folder_walk.h"
#include "host.h"
#include "vidmend.h"

namespace vidmend {

// The walk rules of a pass over options: its extension, its recursion, and
// its target folder never entered.
WalkRules PassWalkRules(FileHost& files, const CopyOptions& options);

struct PassPlan {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  // Identities of the files the pass reads, recordings and their sidecars;
  // filled only when asked for.
  std::set<std::string> sources;
  // False where the walk stopped at the most folders it was given, or a
  // folder could not be listed or an entry examined: there may be more.
  bool whole = true;
};

// mostFolders, where not 0, ends the walk once it has walked that many
// folders: files and bytes then count what it met until there.
PassPlan PlanPass(FileHost& files, const CopyOptions& options, bool withIdentities,
                  std::uint64_t mostFolders = 0);

}  // namespace vidmend
