// A copy being written: a temporary dot-name in the target folder that takes
// the copy's name only when the copy is complete and on disk. Until then it is
// marked to be deleted on close, so that even a process that is killed leaves
// nothing behind.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace vidmend {

class Win32TargetFile {
 public:
  // Starts the copy that will be named path. With overwrite clear it fails
  // with ERROR_FILE_EXISTS where path exists; with it set it fails where path
  // cannot be replaced (open as a source: ERROR_SHARING_VIOLATION; a folder or
  // a read-only file: ERROR_ACCESS_DENIED). error holds the reason.
  static std::unique_ptr<Win32TargetFile> Create(const std::string& path, bool overwrite,
                                                 DWORD& error);

  // Removes the file unless it was committed.
  ~Win32TargetFile();

  Win32TargetFile(const Win32TargetFile&) = delete;
  Win32TargetFile& operator=(const Win32TargetFile&) = delete;

  HANDLE Handle() const { return handle_; }
  // A second handle on the copy that reads past the system's cache; when it
  // could not be opened, INVALID_HANDLE_VALUE and ReaderError() says why.
  HANDLE Reader() const { return reader_; }
  DWORD ReaderError() const { return readerError_; }

  // Flushes the data, takes back the delete mark and renames the file to its
  // name; the handle stays open on it. Without overwrite an existing name fails
  // with ERROR_FILE_EXISTS. After a failure the file is still marked and
  // nothing bears the name because of it.
  bool Commit(DWORD& error);

 private:
  Win32TargetFile(HANDLE handle, std::string path, std::string tempPath, bool overwrite);

  HANDLE handle_;
  HANDLE reader_ = INVALID_HANDLE_VALUE;
  DWORD readerError_ = ERROR_SUCCESS;
  std::string path_;
  std::string tempPath_;
  bool overwrite_;
  bool marked_ = false;  // to be deleted when its handles close
  bool committed_ = false;
};

}  // namespace vidmend
