// The file host of Windows, on the Win32 file calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "calendar_time.h"
#include "error_text.h"
#include "host.h"

namespace vidmend {

class Win32TargetFile;

// The size and last-write time of a source.
struct SourceStamp {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;
};

// The reason given for a source that changed while it was read: "The volume
// for a file has been externally altered so that the opened file is no longer
// valid."
inline constexpr ErrorCode kSourceChanged = 1006;  // ERROR_FILE_INVALID

class Win32FileHost : public FileHost {
 public:
  Win32FileHost();
  ~Win32FileHost() override;

  Win32FileHost(const Win32FileHost&) = delete;
  Win32FileHost& operator=(const Win32FileHost&) = delete;

  char Separator() const override { return '\\'; }

  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override;
  bool FindNext(SearchHandle search, FindEntry& entry) override;
  void FindClose(SearchHandle search) override;

  // Only a file on disk opens: a folder, pipe or device fails with
  // ERROR_ACCESS_DENIED.
  FileHandle OpenSource(const std::string& path) override;
  // A search gives no file index: the size that it saw is compared.
  bool IsFoundFile(FileHandle source, const FindEntry& entry) override;
  // The copy is written under a temporary dot-name in path's folder and takes
  // its name at CommitTarget; a path held open as a source fails at once with
  // a sharing violation.
  FileHandle CreateTarget(const std::string& path, bool overwrite) override;
  bool IsValidName(const std::string& name) override;

  // A source changed since it was opened or rewound fails at its end with
  // kSourceChanged.
  bool Read(FileHandle file, void* buffer, std::size_t capacity,
            std::size_t& count) override;
  bool Rewind(FileHandle file) override;
  bool Write(FileHandle file, const void* data, std::size_t count) override;
  bool FlushTarget(FileHandle target) override;
  bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer, std::size_t capacity,
                std::size_t& count) override;
  ErrorCode DataErrorCode() const override;
  bool CommitTarget(FileHandle target) override;

  // The moment a copy is to bear: a file on a card gives the moment of its
  // wall-clock stamp by the zone's rules on its date, any other its own.
  bool GetCreationTime(FileHandle file, FileTime& time) override;
  // Reads the time back: NotStorable where the file system did not keep it
  // within its granularity.
  TimeSetResult SetCreationTime(FileHandle file, const FileTime& time) override;

  void CloseFile(FileHandle file) override;

  ErrorCode LastError() const override { return lastError_; }
  // Writes, flushes and reads back of different copies touch nothing shared.
  bool WritesOnThreads() const override { return true; }
  std::string ErrorText(ErrorCode code) const override { return SystemErrorText(code); }
  bool IsNameTaken(ErrorCode code) const override { return IsNameTakenError(code); }

  // timeCreate counts wall-clock seconds as if they were UTC, so its calendar
  // fields are the UTC fields of the count.
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override;
  // The UTC moment of the wall clock local by the zone's rules on its date.
  bool FileTimeOfWallClock(const CalendarTime& local, FileTime& time) override;

  // The file system journals the new entry; the folder is not flushed apart.
  bool MakeDirectory(const std::string& path) override;
  std::string Identity(const std::string& path) override;
  std::string CardVolume(const std::string& path) override;
  std::string CardRoot(const std::string& path) override;

 protected:
  // One WriteFile; tests put one in its place that takes nothing.
  virtual bool WriteOnce(FileHandle file, const void* data, std::uint32_t count,
                         std::uint32_t& written);

 private:
  struct Search;

  bool ReadNextMatch(Search& search, FindEntry& entry);
  // False with kSourceChanged where source is not as it was opened or rewound.
  bool IsUnchanged(FileHandle source);
  bool Fail(ErrorCode error);
  bool FailWithLastError();

  OffsetAtMoment offsetAt_;  // this machine's zone rules

  std::map<SearchHandle, std::unique_ptr<Search>> searches_;
  SearchHandle nextSearch_ = 1;
  std::map<FileHandle, std::unique_ptr<Win32TargetFile>> targets_;
  std::map<FileHandle, SourceStamp> sources_;
  // Each thread's own, as errno is: writers of several destinations run at once.
  static thread_local ErrorCode lastError_;
};

}  // namespace vidmend
