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
};

PassPlan PlanPass(FileHost& files, const CopyOptions& options, bool withIdentities);

}  // namespace vidmend
