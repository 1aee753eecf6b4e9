// A file host that reads folders and names through the real host but creates,
// writes and changes nothing: what vidmend-cli --dry-run copies through.
#pragma once

#include <set>

#include "host.h"

namespace vidmend::cli {

class DryRunFileHost : public FileHost {
 public:
  explicit DryRunFileHost(FileHost& real) : real_(real) {}

  char Separator() const override { return real_.Separator(); }
  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override {
    return real_.FindFirst(pattern, entry);
  }
  bool FindNext(SearchHandle search, FindEntry& entry) override {
    return real_.FindNext(search, entry);
  }
  void FindClose(SearchHandle search) override { real_.FindClose(search); }
  FileHandle OpenSource(const std::string& path) override { return real_.OpenSource(path); }

  // A copy that would be refused because its name is taken is refused here too.
  FileHandle CreateTarget(const std::string& path, bool overwrite) override;
  bool IsValidName(const std::string& name) override { return real_.IsValidName(name); }

  // Sources are not read: the copy would hold what the source holds.
  bool Read(FileHandle, void*, std::size_t, std::size_t& count) override {
    count = 0;
    return true;
  }
  bool Rewind(FileHandle) override { return true; }
  bool Write(FileHandle, const void*, std::size_t) override { return true; }
  bool FlushTarget(FileHandle) override { return true; }
  bool ReadBack(FileHandle, std::uint64_t, void*, std::size_t, std::size_t& count) override {
    count = 0;
    return true;
  }
  ErrorCode DataErrorCode() const override { return real_.DataErrorCode(); }
  bool CommitTarget(FileHandle) override { return true; }
  bool GetCreationTime(FileHandle file, FileTime& time) override {
    return real_.GetCreationTime(file, time);
  }
  TimeSetResult SetCreationTime(FileHandle, const FileTime&) override {
    return TimeSetResult::Set;
  }
  void CloseFile(FileHandle file) override;
  ErrorCode LastError() const override { return error_ ? error_ : real_.LastError(); }
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override {
    return real_.LocalTime(timeCreate);
  }
  void MakeDirectory(const std::string&) override {}
  std::string Identity(const std::string& path) override {
    return real_.Identity(path);
  }

 private:
  FileHost& real_;
  ErrorCode error_ = 0;
  std::set<FileHandle> pretended_;
  FileHandle nextPretended_ = std::intptr_t{1} << 40;
};

}  // namespace vidmend::cli
