#include "sub_folder_hint.h"

#include "pass_plan.h"
#include "recording_kinds.h"

namespace vidmend::cli {

std::uint64_t FilesInSubFolders(FileHost& files, CopyOptions options) {
  options.copyFromSubDirs = true;
  return PlanPass(files, options, false).files;
}

std::string SubFolderHint(std::uint64_t filesInSubFolders) {
  if (filesInSubFolders == 0) return "";
  return std::to_string(filesInSubFolders) + " in sub-folders: add -r";
}

std::string OtherRecordingsLine(FileHost& files, const CopyOptions& options) {
  const std::optional<RecordingsFound> found = FindOtherRecordings(files, options);
  if (!found) return "";
  std::string fix = "add -e " + found->extension;
  if (NeedsCopyExtension(*found)) fix += std::string(" -t ") + found->kind->copyExtension;
  if (found->inSubFolders && !options.copyFromSubDirs) fix += " -r";
  return "0 files copied. " + HoldsText(*found, options.fromDirectory) + ": " + fix;
}

}  // namespace vidmend::cli
