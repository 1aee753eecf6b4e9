/*
 * Builds the small passes the fault walk runs, each in a folder of its own, and says what each run
 * may leave. Every setter writes its recordings to disk, then returns a PassSetup with these
 * parts: the run and its rerun, the files that must never change, what the written folder held
 * before, and what it must hold once the pass is done. Card gathers sources and the copies
 * expected of them. CopyPass turns a card into a run with date folders, and the named passes add
 * options, earlier copies or variables on top. FaultPasses keeps them in one fixed list, and
 * FaultPassNamed finds one there.
 */
#include "fault_passes.h"

#include <algorithm>
#include <stdexcept>

#include "recordings.h"
#include "scratch_folder.h"

namespace vidmend::testing {

// The source is written to disk at once, with its time, so a card is complete before any pass is
// set up from it. The copy's path stays relative until CopyPass puts the target in front of it.
void Card::Add(const std::string& path, const Recording& recording, std::time_t time,
               const std::string& copyPath) {
  WriteFile(folder + "/" + path, recording.source, time);
  sources.push_back({folder + "/" + path, recording.source, time});
  copies.push_back({copyPath, recording.copy, time});
}

namespace {

// The time of every earlier copy: it is unlike each recording time used here, so a name still
// holding an earlier copy differs in time as well as in bytes.
const std::time_t kEarlierTime = UtcTime(2001, 2, 3, 4, 5, 6);

}  // namespace

// A copy pass from folder/card to folder/copies, with date folders.
PassSetup CopyPass(const std::string& folder, const Card& card,
                   std::vector<std::string> options) {
  PassSetup setup;
  const std::string target = folder + "/copies";
  MakeFolders(target);
  setup.written = target;
  setup.sources = card.sources;
  setup.sourceFolder = card.folder;
  // Taken after the card is written; CheckSources compares the tree after each run with this one.
  setup.sourceTree = TreeOf(card.folder);
  for (FileState copy : card.copies) {
    copy.path = target + "/" + copy.path;
    setup.finished.push_back(copy);
  }
  // The options come first, then -d, the card and the target last; Copy, for one, runs
  // "--on-error=abort -r -d folder/card folder/copies".
  options.insert(options.end(), {"-d", card.folder, target});
  setup.run.arguments = options;
  setup.rerun.arguments = options;
  // Without -f the rerun finds the copies the killed run made.
  if (std::find(options.begin(), options.end(), "-f") == options.end()) {
    // The rerun goes on past the copies the killed run left, and rerunMayFindCopies lets it end
    // with exit 3 without that counting as broken.
    for (std::string& option : setup.rerun.arguments) {
      if (option == "--on-error=abort") option = "--on-error=ignore";
    }
    setup.rerunMayFindCopies = true;
  }
  return setup;
}

// An earlier copy under each of names in the target.
void AddEarlierCopies(PassSetup& setup, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Earlier copies go in before, not finished: CheckNames accepts a name that still holds one,
    // and reports it if the name is gone.
    const FileState earlier{setup.written + "/" + name, "an earlier copy of " + name, kEarlierTime};
    WriteFile(earlier.path, earlier.bytes, earlier.time);
    setup.before.push_back(earlier);
  }
}

PassSetup VerifiedCopy(const std::string& folder, const std::string& list) {
  // The list is named again in checksumList, so CheckNames passes over it and CheckChecksumList
  // reads it.
  PassSetup setup =
      CopyPass(folder, TwoRecordings(folder), {"--on-error=abort", "--verify", "--checksums", list});
  setup.checksumList = list;
  return setup;
}

namespace {

// Three recordings on two days, one in a sub-folder, one long enough for
// more than one chunk.
PassSetup Copy(const std::string& folder) {
  // b.MPG lies in a sub-folder, so the pass needs -r, and its copy takes the lower-case .mpg;
  // a.mpg and b.MPG share the date folder 2009-06-27.
  Card card{folder + "/card"};
  card.Add("a.mpg", LongRecording(), UtcTime(2009, 6, 27, 9, 33, 50),
           "2009-06-27/20090627-093350.mpg");
  card.Add("sub/b.MPG", NarrowRecording(0x23), UtcTime(2009, 6, 27, 10, 0, 0),
           "2009-06-27/20090627-100000.mpg");
  card.Add("c.mpg", NarrowRecording(0x33), UtcTime(2010, 1, 2, 3, 4, 5),
           "2010-01-02/20100102-030405.mpg");
  return CopyPass(folder, card, {"--on-error=abort", "-r"});
}

}  // namespace

Card TwoRecordings(const std::string& folder) {
  Card card{folder + "/card"};
  card.Add("a.mpg", NarrowRecording(0x23), UtcTime(2009, 6, 27, 9, 33, 50),
           "2009-06-27/20090627-093350.mpg");
  card.Add("b.mpg", NarrowRecording(0x33), UtcTime(2010, 1, 2, 3, 4, 5),
           "2010-01-02/20100102-030405.mpg");
  return card;
}

namespace {

PassSetup Overwrite(const std::string& folder) {
  // With -f in the options, the rerun keeps these options as they are, and rerunMayFindCopies
  // stays false.
  PassSetup setup = CopyPass(folder, TwoRecordings(folder), {"--on-error=ignore", "-f"});
  AddEarlierCopies(setup, {"2009-06-27/20090627-093350.mpg", "2010-01-02/20100102-030405.mpg"});
  return setup;
}

PassSetup VerifiedWithChecksums(const std::string& folder) {
  return VerifiedCopy(folder, folder + "/copies.xxh128");
}

// On a file system without unnamed files, as exFAT through FUSE: one copy
// new, one over an earlier copy.
PassSetup NamedTemporaries(const std::string& folder) {
  PassSetup setup = CopyPass(folder, TwoRecordings(folder), {"--on-error=abort", "-f"});
  AddEarlierCopies(setup, {"2010-01-02/20100102-030405.mpg"});
  // The rerun gets the same variable, so after a kill it works under the same conditions as the
  // killed run.
  setup.run.environment = {"VIDMEND_FAULT_NO_TMPFILE=1"};
  setup.rerun.environment = setup.run.environment;
  return setup;
}

// Two recordings to mend in place, one in a sub-folder, beside one that
// needs nothing.
PassSetup Repair(const std::string& folder) {
  // No sources and no source folder: CheckSources finds nothing to check. Each file is both in
  // before and in finished, at the same path.
  PassSetup setup;
  const std::string library = folder + "/library";
  const std::time_t time = UtcTime(2009, 6, 27, 9, 33, 50);
  const auto add = [&](const std::string& path, const Recording& recording) {
    WriteFile(library + "/" + path, recording.source, time);
    setup.before.push_back({library + "/" + path, recording.source, time});
    setup.finished.push_back({library + "/" + path, recording.copy, time});
  };
  Recording wide;
  for (char filler : {'a', 'b', 'c'}) {
    // The source and its mended form differ only in the width given to each pack; the filler after
    // each pack is the same in both.
    wide.source += CamcorderPack(DisplayWidth::w720, 0x23, filler) + std::string(2048, 'y');
    wide.copy += CamcorderPack(DisplayWidth::w704, 0x23, filler) + std::string(2048, 'y');
  }
  add("wide.mpg", wide);
  add("sub/narrow.MPG", NarrowRecording(0x23));
  const Recording correct = NarrowRecording(0x33);
  // Before and finished are both the correct bytes, so the repair must leave this file as it is.
  add("correct.mpg", {correct.copy, correct.copy});
  setup.written = library;
  setup.inPlace = true;
  setup.run.arguments = {"--repair", "-r", library};
  // A repair has no -f or --on-error to change, so the rerun is the run itself.
  setup.rerun = setup.run;
  return setup;
}

}  // namespace

void PrintTo(const FaultPass& pass, std::ostream* out) { *out << pass.name; }

const std::vector<FaultPass>& FaultPasses() {
  // Built on the first call; the order here is the order of the instantiated tests.
  static const std::vector<FaultPass> passes = {
      {"Copy", Copy},
      {"Overwrite", Overwrite},
      {"VerifiedWithChecksums", VerifiedWithChecksums},
      {"NamedTemporaries", NamedTemporaries},
      {"Repair", Repair},
  };
  return passes;
}

const FaultPass& FaultPassNamed(const std::string& name) {
  for (const FaultPass& pass : FaultPasses()) {
    if (pass.name == name) return pass;
  }
  // An unknown name throws instead of returning a pass.
  throw std::invalid_argument("no pass " + name);
}

}  // namespace vidmend::testing
