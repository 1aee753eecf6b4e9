#include "power_cut_passes.h"

#include "scratch_folder.h"

namespace vidmend::testing {
namespace {

// The checksum list in the target, on the same disk as the copies it lists.
PassSetup VerifiedWithChecksums(const std::string& folder) {
  return VerifiedCopy(folder, folder + "/copies/copies.xxh128");
}

// A file of the user's under the first copy's name: the copy goes beside it.
PassSetup KeepBoth(const std::string& folder) {
  PassSetup setup = CopyPass(folder, TwoRecordings(folder), {"--on-error=abort", "--keep-both"});
  const std::string taken = "2009-06-27/20090627-093350.mpg";
  AddEarlierCopies(setup, {taken});
  for (FileState& copy : setup.finished) {
    if (copy.path == setup.written + "/" + taken) {
      copy.path = setup.written + "/2009-06-27/20090627-093350-1.mpg";
    }
  }
  return setup;
}

}  // namespace

void PrintTo(const PowerCutPass& pass, std::ostream* out) { *out << pass.name; }

const std::vector<PowerCutPass>& PowerCutPasses() {
  static const std::vector<PowerCutPass> passes = {
      // FUSE makes no unnamed files: a copy is written under a temporary
      // name, which renameat2 with RENAME_NOREPLACE gives the copy's name.
      {"Copy", FaultPassNamed("Copy").setUp, {}, "rename-noreplace"},
      {"Overwrite", FaultPassNamed("Overwrite").setUp, {}, "rename"},
      {"VerifiedWithChecksums", VerifiedWithChecksums, {}, "rename-noreplace"},
      {"KeepBoth", KeepBoth, {}, "rename-noreplace"},
      // A new copy and one over an earlier copy, where renameat2 refuses
      // RENAME_NOREPLACE (a hard link takes its place), and where hard links
      // are refused too (a look, then a plain rename).
      {"NoRenameFlags", FaultPassNamed("NamedTemporaries").setUp, {"--no-rename-flags"}, "link"},
      {"NoRenameFlagsNorLinks", FaultPassNamed("NamedTemporaries").setUp,
       {"--no-rename-flags", "--no-links"}, "rename"},
      // One read into a target and a backup, each written by its own thread.
      {"Backup", FaultPassNamed("Backup").setUp, {}, "rename-noreplace"},
      // The times kept in an extended attribute, or in a hidden file beside.
      {"Repair", FaultPassNamed("Repair").setUp, {}, "setxattr"},
      {"RepairWithoutXattrs", FaultPassNamed("Repair").setUp, {"--no-xattrs"}, "create"},
  };
  return passes;
}

}  // namespace vidmend::testing
