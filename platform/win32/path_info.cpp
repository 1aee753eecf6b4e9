/*
 * Opens a path for its attributes only, with backup semantics so that folders open too. It reads
 * the file type and, for disk files, their handle information, and keeps the error across
 * CloseHandle.
 */
#include "path_info.h"

namespace vidmend {

bool QueryPath(const std::string& path, PathInfo& result) {
  HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  result.type = GetFileType(handle);
  const bool known = result.type != FILE_TYPE_DISK ||
                     GetFileInformationByHandle(handle, &result.info);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
  return known;
}

}  // namespace vidmend
