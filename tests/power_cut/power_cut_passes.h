// The passes whose every operation on the forgetful file system is followed
// by a power cut in turn: one entry each, with the file system it runs on.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fault_passes.h"

namespace vidmend::testing {

struct PowerCutPass {
  const char* name;
  PassSetup (*setUp)(const std::string& folder);
  // forgetful_fs switches: a file system without extended attributes, rename
  // flags or hard links.
  std::vector<std::string> fileSystem;
  // An operation the pass makes there, which tells the way of committing a
  // copy or a repair that the walk covers.
  const char* takes;
};

void PrintTo(const PowerCutPass& pass, std::ostream* out);

// copy -r -d, -f over earlier copies, --verify --checksums, --keep-both, a
// backup with --also, copies where the file system refuses rename flags (and
// hard links), and --repair with and without extended attributes.
const std::vector<PowerCutPass>& PowerCutPasses();

}  // namespace vidmend::testing
