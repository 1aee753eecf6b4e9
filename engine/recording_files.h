// The host as the examination and repair of recordings on disk see it: files
// read and written in place at given offsets, their identity, size and times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host.h"

namespace vidmend {

// What a file is and when it was last changed, as one open handle tells it.
struct FileStamp {
  std::uint64_t volume = 0;  // with index, the same for every name of the file
  std::uint64_t index = 0;
  bool regular = false;
  std::uint64_t size = 0;
  // In the host's units; a host that keeps no creation time leaves it 0.
  std::int64_t modified = 0;
  std::int64_t created = 0;

  bool SameFile(const FileStamp& other) const {
    return volume == other.volume && index == other.index;
  }
  bool SameContentStamp(const FileStamp& other) const {
    return SameFile(other) && size == other.size && modified == other.modified;
  }
};

// Every call that can fail returns false or kInvalidHandle and leaves its
// reason in LastError().
class RecordingFiles {
 public:
  virtual ~RecordingFiles() = default;

  // What path is, links followed, without opening it; Unknown (with the
  // reason in LastError()) when it cannot be told.
  virtual EntryKind KindOf(const std::string& path) = 0;

  // Opens a file for reading without waiting on anything (a pipe's writer,
  // a terminal). Others may read and write it meanwhile.
  virtual FileHandle OpenRead(const std::string& path) = 0;
  // Opens a file for reading and writing in place: never created, never
  // truncated, never made writable. Others may read it; where the host can,
  // no one else writes it while it is open.
  virtual FileHandle OpenReadWrite(const std::string& path) = 0;

  // Reads up to capacity bytes from offset; fewer only at the end of the file.
  virtual bool ReadAt(FileHandle file, std::uint64_t offset, void* buffer,
                      std::size_t capacity, std::size_t& count) = 0;
  // Writes all of count bytes at offset, or fails.
  virtual bool WriteAt(FileHandle file, std::uint64_t offset, const void* data,
                       std::size_t count) = 0;

  virtual bool Stamp(FileHandle file, FileStamp& stamp) = 0;
  // Sets the file's modification time (and creation time, where the host
  // keeps one) back to those of stamp.
  virtual bool RestoreTimes(FileHandle file, const FileStamp& stamp) = 0;
  // Puts every change made through file on disk.
  virtual bool Flush(FileHandle file) = 0;

  // A short record kept with the file at path (open as file) until it is
  // dropped: with the file itself where the file system can, else in a hidden
  // file beside it. Keep puts it on disk before it returns.
  virtual bool KeepRecord(FileHandle file, const std::string& path, const std::string& record) = 0;
  // The record kept for the file, empty when there is none.
  virtual bool KeptRecord(FileHandle file, const std::string& path, std::string& record) = 0;
  // Removes the record and puts its removal on disk; one that is not there
  // is no failure. file may be open for reading only.
  virtual bool DropRecord(FileHandle file, const std::string& path) = 0;
  // Removes the record file at recordPath, kept beside a recording that is
  // gone, and puts its removal on disk; only a regular file goes. A host
  // that keeps records with the files themselves has none.
  virtual bool DropRecordFile(const std::string& recordPath) {
    (void)recordPath;
    return true;
  }
  // The last failure in the host's own words where they say more than
  // ErrorText(LastError()) (the record's own file named, say); else empty.
  virtual std::string FailureText() const { return ""; }
  // True where time, in the host's units, can be a recording's: from 1980
  // (the earliest time a camcorder's card keeps) to 2107. A record holding
  // another time is no record of ours.
  virtual bool PlausibleTime(std::int64_t time) const {
    (void)time;
    return true;
  }

  // True when code, left by OpenReadWrite, says that another repair of the
  // file holds it.
  virtual bool HeldByAnotherRepair(ErrorCode code) const { (void)code; return false; }
  virtual void Close(FileHandle file) = 0;

  virtual ErrorCode LastError() const = 0;
  // The system's own words for code.
  virtual std::string ErrorText(ErrorCode code) const = 0;
};

}  // namespace vidmend
