// Recordings on disk read and mended in place on Linux and other POSIX systems.
#pragma once

#include "recording_files.h"

namespace vidmend {

class PosixRecordingFiles : public RecordingFiles {
 public:
  EntryKind KindOf(const std::string& path) override;
  FileHandle OpenRead(const std::string& path) override;
  // Takes an exclusive advisory lock where the file system keeps them, so that
  // two repairs of one file never run at once; the second fails with the
  // system's "would block".
  FileHandle OpenReadWrite(const std::string& path) override;
  bool ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t capacity,
              std::size_t& count) override;
  bool WriteAt(FileHandle file, std::uint64_t offset, const void* data,
               std::size_t count) override;
  // modified counts nanoseconds since 1970.
  bool Stamp(FileHandle file, FileStamp& stamp) override;
  bool RestoreTimes(FileHandle file, const FileStamp& stamp) override;
  bool Flush(FileHandle file) override;
  // In the extended attribute user.vidmend.times, or where the file system
  // keeps no user attributes in ".NAME.vidmend-times" beside the file.
  bool KeepRecord(FileHandle file, const std::string& path, const std::string& record) override;
  bool KeptRecord(FileHandle file, const std::string& path, std::string& record) override;
  bool DropRecord(FileHandle file, const std::string& path) override;
  bool DropRecordFile(const std::string& recordPath) override;
  bool HeldByAnotherRepair(ErrorCode code) const override;
  void Close(FileHandle file) override;
  ErrorCode LastError() const override { return lastError_; }
  std::string FailureText() const override { return failureText_; }
  bool PlausibleTime(std::int64_t time) const override;
  std::string ErrorText(ErrorCode code) const override;

 private:
  bool Fail(int error);
  // A failure told in words of its own.
  bool Fail(int error, std::string text);
  // A failure of the record's own file at recordPath.
  bool FailRecordFile(int error, const std::string& recordPath);
  FileHandle Open(const std::string& path, int access);

  ErrorCode lastError_ = 0;
  std::string failureText_;
};

}  // namespace vidmend
