// Recordings on disk read and mended in place on Windows.
#pragma once

#include "recording_files.h"

namespace vidmend {

class Win32RecordingFiles : public RecordingFiles {
 public:
  EntryKind KindOf(const std::string& path) override;
  // Others may read, write and delete the file meanwhile.
  FileHandle OpenRead(const std::string& path) override;
  // Others may only read: a file another program holds open for writing (or
  // another repair) fails with a sharing violation.
  FileHandle OpenReadWrite(const std::string& path) override;
  bool ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t capacity,
              std::size_t& count) override;
  bool WriteAt(FileHandle file, std::uint64_t offset, const void* data,
               std::size_t count) override;
  // modified and created count the system's 100-nanosecond ticks.
  bool Stamp(FileHandle file, FileStamp& stamp) override;
  // Creation and last-write times.
  bool RestoreTimes(FileHandle file, const FileStamp& stamp) override;
  bool Flush(FileHandle file) override;
  // In the hidden file ".NAME.vidmend-times" beside the file.
  bool KeepRecord(FileHandle file, const std::string& path, const std::string& record) override;
  bool KeptRecord(FileHandle file, const std::string& path, std::string& record) override;
  bool DropRecord(FileHandle file, const std::string& path) override;
  void Close(FileHandle file) override;
  ErrorCode LastError() const override { return lastError_; }
  std::string FailureText() const override { return failureText_; }
  std::string ErrorText(ErrorCode code) const override;
  bool PlausibleTime(std::int64_t time) const override;

 private:
  bool Fail(ErrorCode error);
  FileHandle Open(const std::string& path, unsigned long access, unsigned long share);

  ErrorCode lastError_ = 0;
  std::string failureText_;
};

}  // namespace vidmend
