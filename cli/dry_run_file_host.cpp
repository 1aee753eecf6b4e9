#include "dry_run_file_host.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "native_path.h"

namespace vidmend::cli {
namespace {

#ifdef _WIN32
constexpr ErrorCode kFileExists = 80;  // ERROR_FILE_EXISTS
#else
constexpr ErrorCode kFileExists = EEXIST;
#endif

bool NameIsTaken(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(NativePath(path), error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

FileHandle DryRunFileHost::CreateTarget(const std::string& path, bool overwrite) {
  if (!overwrite && NameIsTaken(path)) {
    error_ = kFileExists;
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
