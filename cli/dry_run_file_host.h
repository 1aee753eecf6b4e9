// A file host that reads folders, names and sizes through the real host but
// creates, writes and changes nothing (save removing what killed runs left):
// what vidmend-cli --dry-run copies through. It meets what the real run would meet at each copy's creation: a
// name taken (on disk or by an earlier copy of the pass), a folder at the
// name, a file or folder that may not be written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "host.h"

namespace vidmend::cli {

class DryRunFileHost : public FileHost {
 public:
  explicit DryRunFileHost(FileHost& real) : real_(real) {}

  char Separator() const override { return real_.Separator(); }
  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override;
  bool FindNext(SearchHandle search, FindEntry& entry) override;
  void FindClose(SearchHandle search) override { real_.FindClose(search); }
  FileHandle OpenSource(const std::string& path) override;

  FileHandle CreateTarget(const std::string& path, bool overwrite) override;
  bool IsValidName(const std::string& name) override;

  // While a copy is pretended, delivers as many bytes as the source holds, all
  // zero, without reading it; otherwise (a file at a copy's name compared with
  // the source) reads the real bytes.
  bool Read(FileHandle file, void* buffer, std::size_t capacity, std::size_t& count) override;
  bool Rewind(FileHandle file) override;
  std::optional<std::uint64_t> SizeOf(FileHandle file) override { return real_.SizeOf(file); }
  bool Write(FileHandle target, const void*, std::size_t count) override;
  bool FlushTarget(FileHandle) override { return Succeed(); }
  // Gives back as many bytes as were written, all zero as they were.
  bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer, std::size_t capacity,
                std::size_t& count) override;
  ErrorCode DataErrorCode() const override { return real_.DataErrorCode(); }
  // The copy's name counts as taken from here on.
  bool CommitTarget(FileHandle target) override;
  bool GetCreationTime(FileHandle file, FileTime& time) override;
  TimeSetResult SetCreationTime(FileHandle, const FileTime&) override {
    Succeed();
    return TimeSetResult::Set;
  }
  void CloseFile(FileHandle file) override;
  ErrorCode LastError() const override { return ownError_ ? *ownError_ : real_.LastError(); }
  std::string ErrorText(ErrorCode code) const override { return real_.ErrorText(code); }
  bool IsNameTaken(ErrorCode code) const override { return real_.IsNameTaken(code); }
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override {
    return real_.LocalTime(timeCreate);
  }
  bool FileTimeOfWallClock(const CalendarTime& local, FileTime& time) override {
    return real_.FileTimeOfWallClock(local, time);
  }
  bool MakeDirectory(const std::string&) override { return Succeed(); }
  // What killed runs left is no one's work: it goes, dry run or not.
  bool RemoveLeftovers(const std::string& folder) override {
    return FromReal(real_.RemoveLeftovers(folder));
  }
  std::vector<std::string> NotOurLeftovers() override { return real_.NotOurLeftovers(); }
  // A name that a pretended copy took is as taken as one on disk.
  std::string Identity(const std::string& path) override;
  std::string CardVolume(const std::string& path) override { return real_.CardVolume(path); }
  std::string CardRoot(const std::string& path) override { return real_.CardRoot(path); }
  bool IsLink(const std::string& path) override {
    return namesMade_.count(path) == 0 && real_.IsLink(path);
  }

 private:
  struct Source {
    std::uint64_t size = 0;
    std::uint64_t delivered = 0;
  };
  struct Copy {
    std::string path;
    std::uint64_t written = 0;
  };

  bool Succeed();
  FileHandle Refuse(ErrorCode code);
  // The real host's result; its LastError() holds the reason of a failure.
  template <typename Result>
  Result FromReal(Result result) {
    ownError_.reset();
    return result;
  }

  FileHost& real_;
  // The reason of this host's own last failure; empty when the last call went
  // to the real host, whose LastError() then holds it.
  std::optional<ErrorCode> ownError_;
  std::map<FileHandle, Source> sources_;
  std::map<FileHandle, Copy> pretended_;  // copies begun
  std::set<std::string> namesMade_;
  // Below kInvalidHandle, where no handle of the real host ever lies, on any
  // width of handle.
  FileHandle nextPretended_ = kInvalidHandle - 1;
};

}  // namespace vidmend::cli
