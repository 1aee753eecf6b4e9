// Recording files kept in a FakeFileHost's tree, for the examination and
// repair of recordings: every call logged, writes recorded, times kept per
// file, and hooks to change a file while it is read.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "recording_files.h"

namespace vidmend::testing {

// Serves RecordingFiles from the nodes of a FakeFileHost. A handle maps to its path in open_, and
// reads and writes go to that node's bytes. Modification times, stamp indexes and kept records are
// keyed by Key, so links that share an identity share them. A test fills the public sets and codes
// before a call to make that call fail.
class FakeRecordingFiles : public RecordingFiles {
 public:
  // Every file reports this time until WriteAt or RestoreTimes sets another; Modified inserts it
  // on a key's first use.
  static constexpr std::int64_t kModified = 1000;
  static constexpr ErrorCode kNotFound = 2;
  static constexpr ErrorCode kAccessDenied = 13;
  static constexpr ErrorCode kHeld = 11;

  // One WriteAt as it was asked, with its own copy of the data, so later writes to the file leave
  // it unchanged.
  struct WriteCall {
    std::string path;
    std::uint64_t offset;
    std::string bytes;
  };

  explicit FakeRecordingFiles(FakeFileHost& tree) : tree_(tree) {}

  std::set<std::string> readOnly;                // OpenReadWrite fails: kAccessDenied
  std::map<std::string, ErrorCode> readFailure;  // every ReadAt fails with the code
  std::set<std::string> heldByAnotherRepair;     // OpenReadWrite fails: kHeld
  ErrorCode keepFailure = 0;                     // KeepRecord fails with it
  ErrorCode restoreFailure = 0;                  // RestoreTimes fails with it
  ErrorCode dropFailure = 0;                     // DropRecord fails with it
  // Called after each read of path at offset; it may change the file.
  std::function<void(const std::string& path, std::uint64_t offset)> afterRead;
  std::vector<WriteCall> writes;
  std::vector<std::string> log;  // "Operation path"

  // Returns a reference, so a time a test sets here is seen by every later call through any link
  // of the same identity.
  std::int64_t& Modified(const std::string& path) {
    return modified_.try_emplace(Key(path), kModified).first->second;
  }
  // Uses the path's own node, not its identity; at() throws std::out_of_range for a path not in
  // the tree.
  std::string& Bytes(const std::string& path) { return tree_.nodes.at(path).bytes; }

  // A node flagged both folder and special counts as a folder.
  EntryKind KindOf(const std::string& path) override {
    const auto it = tree_.nodes.find(path);
    if (it == tree_.nodes.end()) {
      error_ = kNotFound;
      return EntryKind::Unknown;
    }
    return it->second.folder    ? EntryKind::Folder
           : it->second.special ? EntryKind::Special
                                : EntryKind::File;
  }
  FileHandle OpenRead(const std::string& path) override { return Open("OpenRead", path); }
  // readOnly is tested first, so a path in both sets fails with kAccessDenied; the failure is
  // logged here because Open is never reached.
  FileHandle OpenReadWrite(const std::string& path) override {
    if (readOnly.count(path) || heldByAnotherRepair.count(path)) {
      log.push_back("OpenReadWrite " + path);
      error_ = readOnly.count(path) ? kAccessDenied : kHeld;
      return kInvalidHandle;
    }
    return Open("OpenReadWrite", path);
  }
  // An offset at or past the end succeeds with count 0. With a 10-byte file, offset 8 and capacity
  // 4, count is 2. The hook runs after the copy, so a change it makes shows only in later reads. A
  // readFailure path never reaches the hook.
  bool ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t capacity,
              std::size_t& count) override {
    const std::string path = open_.at(file);
    count = 0;
    if (readFailure.count(path)) {
      error_ = readFailure[path];
      return false;
    }
    const std::string& bytes = Bytes(path);
    if (offset < bytes.size()) count = bytes.copy(static_cast<char*>(buffer), capacity, offset);
    if (afterRead) afterRead(path, offset);
    return true;
  }
  // A write past the end pads with zero bytes first: 3 bytes at offset 6 of a 4-byte file resize
  // it to 9. clock_ counts up from 5001, so later writes carry later times, all above kModified.
  bool WriteAt(FileHandle file, std::uint64_t offset, const void* data,
               std::size_t count) override {
    const std::string path = open_.at(file);
    log.push_back("WriteAt " + path);
    writes.push_back({path, offset, std::string(static_cast<const char*>(data), count)});
    std::string& bytes = Bytes(path);
    if (bytes.size() < offset + count) bytes.resize(offset + count);
    bytes.replace(offset, count, writes.back().bytes);
    Modified(path) = ++clock_;
    return true;
  }
  // index is the number of keys stamped before, plus one: identities get 1, 2, 3 in the order they
  // were first stamped, and links share theirs.
  bool Stamp(FileHandle file, FileStamp& stamp) override {
    const std::string& path = open_.at(file);
    const FakeFileHost::Node& node = tree_.nodes.at(path);
    stamp.volume = 1;
    stamp.index = indexes_.try_emplace(Key(path), indexes_.size() + 1).first->second;
    stamp.regular = !node.folder && !node.special;
    stamp.size = node.bytes.size();
    stamp.modified = Modified(path);
    return true;
  }
  // Logged before the failure check, so a failed restore still shows in log.
  bool RestoreTimes(FileHandle file, const FileStamp& stamp) override {
    log.push_back("RestoreTimes " + open_.at(file));
    if (restoreFailure) {
      error_ = restoreFailure;
      return false;
    }
    Modified(open_.at(file)) = stamp.modified;
    return true;
  }
  bool Flush(FileHandle file) override {
    log.push_back("Flush " + open_.at(file));
    return true;
  }
  // EXPECT_EQ fails the test on a path that differs from the handle's, but the call carries on.
  bool KeepRecord(FileHandle file, const std::string& path, const std::string& record) override {
    log.push_back("KeepRecord " + path);
    EXPECT_EQ(open_.at(file), path);
    if (keepFailure) {
      error_ = keepFailure;
      return false;
    }
    Record(path) = record;
    return true;
  }
  // A file without a record yields an empty string and true.
  bool KeptRecord(FileHandle file, const std::string& path, std::string& record) override {
    EXPECT_EQ(open_.at(file), path);
    const auto it = records_.find(Key(path));
    record = it == records_.end() ? "" : it->second;
    return true;
  }
  bool DropRecord(FileHandle file, const std::string& path) override {
    log.push_back("DropRecord " + path);
    EXPECT_EQ(open_.at(file), path);
    if (dropFailure) {
      error_ = dropFailure;
      return false;
    }
    records_.erase(Key(path));
    return true;
  }
  bool HeldByAnotherRepair(ErrorCode code) const override { return code == kHeld; }
  // The fake's clock counts from 1 to a million.
  bool PlausibleTime(std::int64_t time) const override { return time > 0 && time < 1000000; }
  // The record kept for the file at path: its times while it is repaired.
  std::string& Record(const std::string& path) { return records_[Key(path)]; }
  // Record inserts an empty entry on lookup, so once it is called for a path, HasRecord is true.
  bool HasRecord(const std::string& path) const { return records_.count(Key(path)) > 0; }

  // at() throws for a handle that was never opened or is already closed.
  void Close(FileHandle file) override {
    log.push_back("Close " + open_.at(file));
    open_.erase(file);
  }
  ErrorCode LastError() const override { return error_; }
  std::string ErrorText(ErrorCode code) const override { return "error " + std::to_string(code); }

  bool AllClosed() const { return open_.empty(); }
  // The prefix test includes the space, so "Write" does not match "WriteAt /a"; "WriteAt" yields
  // "/a".
  std::vector<std::string> LogOf(const std::string& operation) const {
    std::vector<std::string> paths;
    for (const std::string& entry : log) {
      if (entry.rfind(operation + " ", 0) == 0) paths.push_back(entry.substr(operation.size() + 1));
    }
    return paths;
  }

 private:
  // A file's identity: the one its links share, or its path.
  std::string Key(const std::string& path) const {
    const auto it = tree_.nodes.find(path);
    return it == tree_.nodes.end() || it->second.identity.empty() ? path : it->second.identity;
  }
  // Logged before the existence check; handles count up from 100 and are never reused.
  FileHandle Open(const std::string& operation, const std::string& path) {
    log.push_back(operation + " " + path);
    if (KindOf(path) == EntryKind::Unknown) return kInvalidHandle;
    open_[next_] = path;
    return next_++;
  }

  FakeFileHost& tree_;
  // Never reset to zero, so LastError gives the latest failure even after later calls succeed.
  ErrorCode error_ = 0;
  FileHandle next_ = 100;
  std::int64_t clock_ = 5000;
  std::map<FileHandle, std::string> open_;
  std::map<std::string, std::int64_t> modified_;
  std::map<std::string, std::uint64_t> indexes_;
  std::map<std::string, std::string> records_;
};

}  // namespace vidmend::testing
