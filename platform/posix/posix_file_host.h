// The file host of Linux and other POSIX systems.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host.h"
#include "time_zone_sources.h"

namespace vidmend {

struct DirectorySearch;

class PosixFileHost : public FileHost {
 public:
  // The host of this machine.
  PosixFileHost();
  // A host whose mount table and time zone come from sources (for tests).
  explicit PosixFileHost(TimeZoneSources sources);
  ~PosixFileHost() override;

  PosixFileHost(const PosixFileHost&) = delete;
  PosixFileHost& operator=(const PosixFileHost&) = delete;

  char Separator() const override { return '/'; }

  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override;
  bool FindNext(SearchHandle search, FindEntry& entry) override;
  void FindClose(SearchHandle search) override;

  // True when path opens for reading as a file; a folder never does.
  bool IsReadableFile(const std::string& path);
  FileHandle OpenSource(const std::string& path) override;
  FileHandle CreateTarget(const std::string& path, bool overwrite) override;
  bool IsValidName(const std::string& name) override;

  bool Read(FileHandle file, void* buffer, std::size_t capacity,
            std::size_t& count) override;
  bool Rewind(FileHandle file) override;
  bool Write(FileHandle file, const void* data, std::size_t count) override;
  bool FlushTarget(FileHandle target) override;
  bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer, std::size_t capacity,
                std::size_t& count) override;
  ErrorCode DataErrorCode() const override;
  bool CommitTarget(FileHandle target) override;

  bool GetCreationTime(FileHandle file, FileTime& time) override;
  TimeSetResult SetCreationTime(FileHandle file, const FileTime& time) override;

  void CloseFile(FileHandle file) override;

  ErrorCode LastError() const override { return lastError_; }

  // timeCreate counts wall-clock seconds as if they were UTC, so its calendar
  // fields are the UTC fields of the count.
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override;

  void MakeDirectory(const std::string& path) override;
  std::string Identity(const std::string& path) override;

 private:
  struct OpenFile {
    int fd = -1;
    bool isTarget = false;
    dev_t dev = 0;
    ino_t ino = 0;
    // Targets only.
    std::string finalPath;
    std::string tempPath;
    bool overwrite = false;
    bool committed = false;
  };

  bool ReadNextMatch(DirectorySearch& search, FindEntry& entry);
  std::optional<std::int64_t> WallClockCreation(const DirectorySearch& search,
                                                const std::string& path);

  OpenFile* Find(FileHandle file);
  bool IsOpenSource(const std::string& path) const;
  bool Fail(int error);

  TimeZoneSources sources_;
  std::map<SearchHandle, std::unique_ptr<DirectorySearch>> searches_;
  SearchHandle nextSearch_ = 1;
  std::map<FileHandle, OpenFile> files_;
  ErrorCode lastError_ = 0;
};

}  // namespace vidmend
