// The small passes whose every file call is faulted in turn, each set up in
// a folder of its own, with what their files may hold at any moment.
#pragma once

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "injected_run.h"
#include "recordings.h"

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

// A card of recordings in folder, and the copies a pass makes of them.
struct Card {
  std::string folder;
  std::vector<FileState> sources;
  std::vector<FileState> copies;  // paths relative to the target

  // A recording at relative path on the card, and its copy at copyPath in
  // the target.
  void Add(const std::string& path, const Recording& recording, std::time_t time,
           const std::string& copyPath);
};

// Two recordings on two days, at folder/card.
Card TwoRecordings(const std::string& folder);
// A copy pass of card to folder/copies with date folders and options.
PassSetup CopyPass(const std::string& folder, const Card& card, std::vector<std::string> options);
// TwoRecordings copied with --verify and --checksums list.
PassSetup VerifiedCopy(const std::string& folder, const std::string& list);
// An earlier copy under each of names (relative to the target).
void AddEarlierCopies(PassSetup& setup, const std::vector<std::string>& names);

// copy, copy over earlier copies (-f), --verify with --checksums, copy
// through named temporaries (a file system without unnamed files), --repair.
const std::vector<FaultPass>& FaultPasses();
const FaultPass& FaultPassNamed(const std::string& name);

}  // namespace vidmend::testing
