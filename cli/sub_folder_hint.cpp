/*
 * Builds the hints for a pass that met no file. FilesInSubFolders plans the same pass again with
 * sub-folders walked and a cap on folders, and SubFolderHint turns its count into text.
 * OtherRecordingsLine asks FindOtherRecordings for recordings of another kind and spells out the
 * options that would copy them.
 */
#include "sub_folder_hint.h"

#include "pass_plan.h"
#include "recording_kinds.h"

namespace vidmend::cli {

namespace {

// More than a card's layouts hold (SD-Video's up to 99 program folders).
constexpr std::uint64_t kMostFolders = 1000;

}  // namespace

FilesBelow FilesInSubFolders(FileHost& files, CopyOptions options) {
  // options comes by value, so turning the walk on here leaves the caller's options unchanged.
  options.copyFromSubDirs = true;
  const PassPlan plan = PlanPass(files, options, false, kMostFolders);
  return {plan.files, plan.whole};
}

std::string SubFolderHint(const FilesBelow& below) {
  if (below.files == 0) return "";
  return std::to_string(below.files) + (below.whole ? "" : " or more") + " in sub-folders: add -r";
}

std::string OtherRecordingsLine(FileHost& files, const CopyOptions& options) {
  const std::optional<RecordingsFound> found = FindOtherRecordings(files, options);
  if (!found) return "";
  std::string fix = "add -e " + found->extension;
  if (NeedsCopyExtension(*found)) fix += std::string(" -t ") + found->kind->copyExtension;
  // -r is suggested only where the recordings lie below and the pass did not already walk
  // sub-folders.
  if (found->inSubFolders && !options.copyFromSubDirs) fix += " -r";
  return "0 files copied. " + HoldsText(*found, options.fromDirectory) + ": " + fix;
}

}  // namespace vidmend::cli
