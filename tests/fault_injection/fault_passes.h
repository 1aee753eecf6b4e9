// The small passes whose every file call is faulted in turn, each set up in
// a folder of its own, with what their files may hold at any moment.
#pragma once

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "injected_run.h"

namespace vidmend::testing {

struct FileState {
  std::string path;
  std::string bytes;
  std::time_t time = 0;
};

// A pass set up in a folder.
struct PassSetup {
  ProgramRun run;
  // The run after a kill: the same pass again, going on past copies that the
  // killed run finished.
  ProgramRun rerun;
  bool rerunMayFindCopies = false;  // so the rerun may end with exit 3
  // The folder whose names the pass writes: the target, or the repaired folder.
  std::string written;
  // Files the pass only reads, and their folder's tree: they never change.
  std::vector<FileState> sources;
  std::string sourceFolder;
  std::vector<std::string> sourceTree;
  // The files under written before the run, and once the pass has done all.
  std::vector<FileState> before;
  std::vector<FileState> finished;
  // A repair mends files in place, block by block.
  bool inPlace = false;
  std::optional<std::string> checksumList;
};

struct FaultPass {
  const char* name;
  PassSetup (*setUp)(const std::string& folder);
};

void PrintTo(const FaultPass& pass, std::ostream* out);

// copy, copy over earlier copies (-f), --verify with --checksums, copy
// through named temporaries (a file system without unnamed files), a copy
// into a target and a backup at once, --repair.
const std::vector<FaultPass>& FaultPasses();

}  // namespace vidmend::testing
