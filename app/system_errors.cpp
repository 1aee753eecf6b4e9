/*
 * Decides which host error codes mean that something was not found, and gives the system's text
 * for any code. The Windows build compares Windows error numbers, and other builds compare errno
 * values.
 */
#include "system_errors.h"

#include "native_recording_files.h"

#ifdef _WIN32
namespace {
constexpr vidmend::ErrorCode kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr vidmend::ErrorCode kPathNotFound = 3;  // ERROR_PATH_NOT_FOUND
constexpr vidmend::ErrorCode kBadNetPath = 53;   // ERROR_BAD_NETPATH
constexpr vidmend::ErrorCode kInvalidName = 123; // ERROR_INVALID_NAME
}  // namespace

bool IsNotFoundError(vidmend::ErrorCode code) {
  return code == kFileNotFound || code == kPathNotFound || code == kBadNetPath ||
         code == kInvalidName;
}
#else
#include <cerrno>

// ENOTDIR counts too: it comes from a path that runs through a plain file.
bool IsNotFoundError(vidmend::ErrorCode code) { return code == ENOENT || code == ENOTDIR; }
#endif

std::string SystemErrorText(vidmend::ErrorCode code) {
  return vidmend::NativeRecordingFiles().ErrorText(code);
}
