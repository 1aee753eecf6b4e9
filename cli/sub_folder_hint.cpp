#include "sub_folder_hint.h"

#include "pass_plan.h"

namespace vidmend::cli {

std::uint64_t FilesInSubFolders(FileHost& files, CopyOptions options) {
  options.copyFromSubDirs = true;
  return PlanPass(files, options, false).files;
}

std::string SubFolderHint(std::uint64_t filesInSubFolders) {
  if (filesInSubFolders == 0) return "";
  return std::to_string(filesInSubFolders) + " in sub-folders: add -r";
}

}  // namespace vidmend::cli
