#include "dry_run_file_host.h"

#include <cerrno>
#include <sys/stat.h>

namespace vidmend::cli {

FileHandle DryRunFileHost::CreateTarget(const std::string& path, bool overwrite) {
  struct stat status;
  if (!overwrite && ::lstat(path.c_str(), &status) == 0) {
    error_ = EEXIST;
    return kInvalidHandle;
  }
  error_ = 0;
  const FileHandle handle = nextPretended_++;
  pretended_.insert(handle);
  return handle;
}

void DryRunFileHost::CloseFile(FileHandle file) {
  if (pretended_.erase(file) == 0) real_.CloseFile(file);
}

}  // namespace vidmend::cli
