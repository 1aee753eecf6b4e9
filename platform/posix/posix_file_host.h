// The file host of Linux and other POSIX systems.
#pragma once

#include <errno.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "entry_kind.h"
#include "error_text.h"
#include "file_identity.h"
#include "host.h"
#include "known_mounts.h"
#include "temp_journal.h"
#include "time_zone_sources.h"

namespace vidmend {

// The error of a source that changed while it was read.
inline constexpr ErrorCode kSourceChanged = EAGAIN;
// The error of a copy whose name is a source that the pass has open.
inline constexpr ErrorCode kNameIsOpenSource = EBUSY;

struct DirectorySearch;
struct CreationStat;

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

  FileHandle OpenSource(const std::string& path) override;
  bool IsFoundFile(FileHandle source, const FindEntry& entry) override;
  FileHandle CreateTarget(const std::string& path, bool overwrite) override;
  bool IsValidName(const std::string& name) override;

  bool Read(FileHandle file, void* buffer, std::size_t capacity,
            std::size_t& count) override;
  bool Rewind(FileHandle file) override;
  std::optional<std::uint64_t> SizeOf(FileHandle file) override;
  bool Write(FileHandle file, const void* data, std::size_t count) override;
  bool FlushTarget(FileHandle target) override;
  bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer, std::size_t capacity,
                std::size_t& count) override;
  ErrorCode DataErrorCode() const override;
  bool CommitTarget(FileHandle target) override;

  // The moment a copy is to bear: a file on a card gives the moment of its
  // wall-clock stamp by the zone's rules on its date (what its name says),
  // any other its own.
  bool GetCreationTime(FileHandle file, FileTime& time) override;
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
  // The UTC moment of the wall clock local by the zone's rules on its date:
  // the wall-clock time a search reads back from a file that is not on a card.
  bool FileTimeOfWallClock(const CalendarTime& local, FileTime& time) override;

  bool MakeDirectory(const std::string& path) override;
  std::string Identity(const std::string& path) override;
  std::string CardVolume(const std::string& path) override;
  std::string CardRoot(const std::string& path) override;
  bool IsLink(const std::string& path) override;
  bool RemoveLeftovers(const std::string& folder) override;
  std::vector<std::string> NotOurLeftovers() override { return journal_.NotOurs(); }

 protected:
  // Puts the folder entry of path on disk: 0 or the errno. Tests make it fail.
  virtual int SyncFolder(const std::string& path);
  // Puts a file's data and times on disk: 0 or the errno. Tests make it fail.
  virtual int SyncFile(int fd);

 private:
  struct OpenFile {
    int fd = -1;
    bool isTarget = false;
    // Sources only: the file's identity, and what it was when opened or
    // rewound.
    std::string identity;
    std::string fileId;  // as a search delivers it
    off_t size = 0;
    struct timespec modified {};
    // Targets only.
    std::string finalPath;
    std::string tempPath;  // empty for an unnamed copy
    int tempSlot = -1;     // in the registry of temporaries to remove on a signal
    dev_t dev = 0;         // the file written, to take its name away again
    ino_t ino = 0;
    bool overwrite = false;
    bool committed = false;
  };

  bool ReadNextMatch(DirectorySearch& search, FindEntry& entry);
  std::optional<std::int64_t> WallClockCreation(const DirectorySearch& search,
                                                const CreationStat& stat,
                                                const std::string& path);
  // The fixed offset taken from the stamps of the file system that holds
  // stat's file, where it keeps local ones; statFileSystem asks statfs of it.
  std::optional<std::int64_t> LocalStampOffset(
      const CreationStat& stat, int sysTzMinutesWest,
      const std::function<int(struct statfs&)>& statFileSystem);

  int OpenRegularFile(const std::string& path, struct stat& st);
  OpenFile* Find(FileHandle file);
  bool IsOpenSource(const std::string& path);
  bool MayReplace(const std::string& path);
  int OpenCopyBeside(OpenFile& target);
  bool Fail(int error);

  TimeZoneSources sources_;
  KnownMounts mounts_;
  // statfs' f_type of the devices the mount table does not know.
  std::map<dev_t, long> statfsTypes_;
  SystemFolders systemFolders_;
  FileIdentities identities_;
  // Folders whose stale temporaries are gone.
  std::set<std::string> foldersCleaned_;
  // The temporaries in progress below the folder that the pass writes into.
  TempJournal journal_;
  std::map<SearchHandle, std::unique_ptr<DirectorySearch>> searches_;
  SearchHandle nextSearch_ = 1;
  std::map<FileHandle, OpenFile> files_;
  // Each thread's own, as errno is: writers of several destinations run at once.
  static thread_local ErrorCode lastError_;
};

}  // namespace vidmend
