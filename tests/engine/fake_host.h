// An in-memory host for copy-pass tests: files and folders in a map, every call
// recorded, any operation made to fail on cue, and a user who answers from a
// script.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calendar_time.h"
#include "host.h"

namespace vidmend::testing {

inline bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

class FakeFileHost : public FileHost {
 public:
  struct Node {
    bool folder = false;
    bool special = false;                    // a FIFO or device: never to be opened
    std::string bytes;
    std::optional<std::int64_t> timeCreate;  // what a search reports
    std::int64_t creationTime = 0;           // what GetCreationTime reads
    std::string identity;                    // empty means the path
    ErrorCode examineError = 0;              // a search cannot tell its kind
  };

  // The creation time of a copy that was not given one.
  static constexpr std::int64_t kTimeOfTheCopy = -1;

  explicit FakeFileHost(char separator = '/') : separator_(separator) {}

  // --- setting up ---
  void AddFolder(const std::string& path, std::string identity = {}) {
    Node node;
    node.folder = true;
    node.identity = std::move(identity);
    nodes[path] = node;
  }
  void AddFile(const std::string& path, std::string bytes,
               std::optional<std::int64_t> timeCreate = 1246095230,  // 2009-06-27 09:33:50
               std::int64_t creationTime = 777) {
    Node node;
    node.bytes = std::move(bytes);
    node.timeCreate = timeCreate;
    node.creationTime = creationTime;
    nodes[path] = node;
  }
  void AddSpecial(const std::string& path) {
    Node node;
    node.special = true;
    nodes[path] = node;
  }
  // An entry whose kind a search cannot examine; opening it fails alike.
  void AddUnexamined(const std::string& path, ErrorCode code) {
    Node node;
    node.examineError = code;
    nodes[path] = node;
  }
  // The next calls of operation on path fail with these codes, one call each.
  // For FindFirst and FindNext, path is the folder listed: a failed FindNext
  // ends its listing part-way.
  void FailOn(const std::string& operation, const std::string& path,
              std::vector<ErrorCode> codes) {
    auto& queue = failures_[operation + " " + path];
    queue.insert(queue.end(), codes.begin(), codes.end());
  }
  // Each Read delivers at most this many bytes.
  std::size_t readLimit = SIZE_MAX;
  // Identities ignore case, as on a case-blind file system.
  bool caseBlindIdentities = false;
  // Copies at these paths cannot hold their creation time.
  std::vector<std::string> unstorableTimes;

  // --- what happened ---
  std::map<std::string, Node> nodes;
  std::vector<std::string> calls;
  std::vector<std::string> madeFolders;
  std::map<std::string, std::uint64_t> bytesRead;  // by path, all reads of it together
  int openHandles() const { return static_cast<int>(files_.size() + searches_.size()); }
  std::vector<std::string> CallsOf(const std::string& operation) const {
    std::vector<std::string> found;
    for (const auto& call : calls) {
      if (call.rfind(operation + " ", 0) == 0) found.push_back(call.substr(operation.size() + 1));
    }
    return found;
  }
  bool Exists(const std::string& path) const { return nodes.count(path) != 0; }
  const std::string& Bytes(const std::string& path) const { return nodes.at(path).bytes; }

  // --- FileHost ---
  char Separator() const override { return separator_; }

  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override {
    calls.push_back("FindFirst " + pattern);
    const std::size_t cut = pattern.rfind(separator_);
    const std::string folder = pattern.substr(0, cut);
    const std::string wildcard = pattern.substr(cut + 1);
    if (Fails("FindFirst", folder)) return kInvalidHandle;
    if (!IsFolder(folder)) {
      error_ = 3;
      return kInvalidHandle;
    }
    error_ = 0;
    std::vector<FindEntry> found;
    for (const auto& [path, node] : nodes) {
      if (path.size() <= folder.size() + 1 || path.compare(0, folder.size() + 1, folder + separator_) != 0) continue;
      const std::string name = path.substr(folder.size() + 1);
      if (name.find(separator_) != std::string::npos || !MatchesWildcard(wildcard, name)) continue;
      const EntryKind kind = node.folder        ? EntryKind::Folder
                             : node.special     ? EntryKind::Special
                             : node.examineError ? EntryKind::Unknown
                                                : EntryKind::File;
      found.push_back(
          FindEntry{name, node.timeCreate, kind, node.bytes.size(), node.examineError});
      if (Fails("EntryTime", path)) {
        found.back().timeCreate.reset();
        found.back().timeError = error_;
        error_ = 0;
      }
    }
    if (found.empty()) return kInvalidHandle;
    // Listed in an order of its own, as a real folder may be: reversed.
    std::reverse(found.begin(), found.end());
    const SearchHandle handle = next_++;
    searches_[handle] = Search{folder, found, 1};
    entry = found[0];
    return handle;
  }
  bool FindNext(SearchHandle search, FindEntry& entry) override {
    Search& listing = searches_.at(search);
    if (Fails("FindNext", listing.folder)) return false;
    error_ = 0;
    if (listing.at >= listing.found.size()) return false;
    entry = listing.found[listing.at++];
    return true;
  }
  void FindClose(SearchHandle search) override {
    calls.push_back("FindClose " + searches_.at(search).folder);
    searches_.erase(search);
  }

  FileHandle OpenSource(const std::string& path) override {
    calls.push_back("OpenSource " + path);
    if (Fails("OpenSource", path)) return kInvalidHandle;
    auto it = nodes.find(path);
    if (it == nodes.end() || it->second.folder || it->second.special) {
      error_ = it == nodes.end() ? 2 : 5;
      return kInvalidHandle;
    }
    if (it->second.examineError) {
      error_ = it->second.examineError;
      return kInvalidHandle;
    }
    const FileHandle handle = next_++;
    files_[handle] = OpenFile{path, false, false, false, 0, {}, {}};
    return handle;
  }
  bool IsFoundFile(FileHandle source, const FindEntry&) override {
    return !Fails("IsFoundFile", files_.at(source).path);
  }

  FileHandle CreateTarget(const std::string& path, bool overwrite) override {
    calls.push_back(std::string("CreateTarget ") + path + (overwrite ? " overwrite" : ""));
    if (Fails("CreateTarget", path)) return kInvalidHandle;
    const std::string folder = path.substr(0, path.rfind(separator_));
    if (!IsFolder(folder)) {
      error_ = 3;
      return kInvalidHandle;
    }
    if (!overwrite && Exists(path)) {
      error_ = 80;
      return kInvalidHandle;
    }
    const FileHandle handle = next_++;
    files_[handle] = OpenFile{path, true, overwrite, false, 0, {}, {}};
    return handle;
  }

  bool IsValidName(const std::string& name) override {
    if (name.find(separator_) == std::string::npos && name.find('\0') == std::string::npos) {
      return true;
    }
    error_ = 123;
    return false;
  }

  bool Read(FileHandle file, void* buffer, std::size_t capacity, std::size_t& count) override {
    OpenFile& open = files_.at(file);
    if (Fails("Read", open.path)) return false;
    const std::string& bytes = nodes.at(open.path).bytes;
    count = std::min({capacity, readLimit, bytes.size() - open.position});
    std::copy_n(bytes.data() + open.position, count, static_cast<char*>(buffer));
    open.position += count;
    bytesRead[open.path] += count;
    return true;
  }
  bool Rewind(FileHandle file) override {
    OpenFile& open = files_.at(file);
    if (Fails("Rewind", open.path)) return false;
    open.position = 0;
    return true;
  }
  std::optional<std::uint64_t> SizeOf(FileHandle file) override {
    const OpenFile& open = files_.at(file);
    calls.push_back("SizeOf " + open.path);
    return nodes.at(open.path).bytes.size();
  }
  bool Write(FileHandle file, const void* data, std::size_t count) override {
    OpenFile& open = files_.at(file);
    if (Fails("Write", open.path)) return false;
    open.written.append(static_cast<const char*>(data), count);
    return true;
  }
  // Reads back the bytes written, with the byte at flippedByte changed (none
  // when negative), as storage that lost a bit would.
  long long flippedByte = -1;
  std::string flippedIn;  // the copy whose byte is changed; any where empty
  bool FlushTarget(FileHandle target) override {
    OpenFile& open = files_.at(target);
    calls.push_back("FlushTarget " + open.path);
    return !Fails("FlushTarget", open.path);
  }
  bool ReadBack(FileHandle target, std::uint64_t offset, void* buffer, std::size_t capacity,
                std::size_t& count) override {
    OpenFile& open = files_.at(target);
    if (Fails("ReadBack", open.path)) return false;
    const std::string& stored = open.written;
    count = offset < stored.size()
                ? static_cast<std::size_t>(std::min<std::uint64_t>(capacity, stored.size() - offset))
                : 0;
    char* out = static_cast<char*>(buffer);
    std::copy_n(stored.data() + offset, count, out);
    const auto flipped = static_cast<std::uint64_t>(flippedByte);
    if (flippedByte >= 0 && flipped >= offset && flipped < offset + count &&
        (flippedIn.empty() || flippedIn == open.path)) {
      out[flipped - offset] = static_cast<char>(out[flipped - offset] ^ 0x01);
      flippedByte = -1;  // the next copy reads back sound
    }
    return true;
  }
  ErrorCode DataErrorCode() const override { return 23; }
  bool CommitTarget(FileHandle target) override {
    OpenFile& open = files_.at(target);
    calls.push_back("CommitTarget " + open.path);
    if (Fails("CommitTarget", open.path)) return false;
    if (!open.overwrite && Exists(open.path)) {
      error_ = 80;
      return false;
    }
    Node node;
    node.bytes = open.written;
    node.creationTime = open.creationTime.value_or(kTimeOfTheCopy);
    nodes[open.path] = node;
    open.committed = true;
    return true;
  }
  bool GetCreationTime(FileHandle file, FileTime& time) override {
    const OpenFile& open = files_.at(file);
    calls.push_back("GetCreationTime " + open.path);
    if (Fails("GetCreationTime", open.path)) return false;
    time.value = nodes.at(open.path).creationTime;
    return true;
  }
  TimeSetResult SetCreationTime(FileHandle file, const FileTime& time) override {
    OpenFile& open = files_.at(file);
    calls.push_back("SetCreationTime " + open.path);
    if (Fails("SetCreationTime", open.path)) return TimeSetResult::Failed;
    if (std::count(unstorableTimes.begin(), unstorableTimes.end(), open.path)) {
      return TimeSetResult::NotStorable;
    }
    if (open.committed) {
      nodes.at(open.path).creationTime = time.value;
    } else {
      open.creationTime = time.value;
    }
    return TimeSetResult::Set;
  }
  void CloseFile(FileHandle file) override {
    const OpenFile& open = files_.at(file);
    calls.push_back(std::string(open.target ? "CloseTarget " : "CloseSource ") + open.path);
    files_.erase(file);
  }
  ErrorCode LastError() const override { return error_; }
  // Windows' numbers and texts for the codes the fake gives itself.
  std::string ErrorText(ErrorCode code) const override {
    switch (code) {
      case 3: return "The system cannot find the path specified";
      case 5: return "Access is denied";
      case 23: return "Data error (cyclic redundancy check)";
      case 80: return "The file exists";
      case 123: return "The filename, directory name, or volume label syntax is incorrect";
      default: return "error " + std::to_string(code);
    }
  }
  bool IsNameTaken(ErrorCode code) const override { return code == 80; }
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override {
    return CalendarFromSeconds(timeCreate);
  }
  // Wall-clock fields are counted as if they were UTC, as LocalTime reads them.
  bool FileTimeOfWallClock(const CalendarTime& local, FileTime& time) override {
    calls.push_back("FileTimeOfWallClock");
    time.value = SecondsFromCalendar(local);
    return true;
  }
  bool MakeDirectory(const std::string& path) override {
    calls.push_back("MakeDirectory " + path);
    if (Fails("MakeDirectory", path)) return false;
    madeFolders.push_back(path);
    if (!Exists(path)) AddFolder(path);
    return true;
  }
  // What each sweep finds that is not the pass's own to remove.
  std::vector<std::string> notOurLeftovers;
  std::vector<std::string> NotOurLeftovers() override { return notOurLeftovers; }
  bool RemoveLeftovers(const std::string& folder) override {
    calls.push_back("RemoveLeftovers " + folder);
    return !Fails("RemoveLeftovers", folder);
  }
  // The roots of camera cards, each with its volume: every path below one
  // lies on that card.
  std::map<std::string, std::string> cardRoots;
  std::string CardVolume(const std::string& path) override {
    const std::string root = CardRoot(path);
    return root.empty() ? "" : cardRoots[root];
  }
  std::string CardRoot(const std::string& path) override {
    for (const auto& [root, volume] : cardRoots) {
      if (path.compare(0, root.size(), root) == 0) return root;
    }
    return {};
  }
  std::string Identity(const std::string& path) override {
    std::string name = path;
    if (!name.empty() && name.back() == separator_) name.pop_back();
    if (caseBlindIdentities) {
      const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
      };
      for (const auto& [stored, node] : nodes) {
        if (lower(stored) == lower(name)) return lower(name);
      }
      return {};
    }
    auto it = nodes.find(name);
    if (it == nodes.end()) return {};
    return it->second.identity.empty() ? name : it->second.identity;
  }

 private:
  struct OpenFile {
    std::string path;
    bool target;
    bool overwrite;
    bool committed;
    std::size_t position;
    std::string written;
    std::optional<std::int64_t> creationTime;  // set before the commit
  };

  bool IsFolder(const std::string& path) const {
    auto it = nodes.find(path);
    return it != nodes.end() && it->second.folder;
  }
  bool Fails(const std::string& operation, const std::string& path) {
    auto it = failures_.find(operation + " " + path);
    if (it == failures_.end() || it->second.empty()) return false;
    error_ = it->second.front();
    it->second.pop_front();
    return true;
  }

  char separator_;
  ErrorCode error_ = 0;
  std::intptr_t next_ = 10;
  std::map<std::string, std::deque<ErrorCode>> failures_;
  std::map<FileHandle, OpenFile> files_;
  struct Search {
    std::string folder;
    std::vector<FindEntry> found;
    std::size_t at;
  };
  std::map<SearchHandle, Search> searches_;
};

class ScriptedUser : public UserHost {
 public:
  std::deque<PromptAnswer> answers;  // Abort when the script runs out
  std::vector<std::string> prompts;
  std::map<int, std::string> labels;
  std::vector<std::string> labelLog;
  std::vector<FileReport> reports;

  PromptAnswer AskAbortRetryIgnore(const std::string& text) override {
    prompts.push_back(text);
    if (answers.empty()) return PromptAnswer::Abort;
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void SetStatusLabel(int labelId, const std::string& text) override {
    labels[labelId] = text;
    labelLog.push_back(std::to_string(labelId) + " " + text);
  }
  void FileFinished(const FileReport& report) override { reports.push_back(report); }
  // Sources found copied already, as "SOURCE = TARGET".
  std::vector<std::string> alreadyCopied;
  void AlreadyCopied(const FileReport& report) override {
    alreadyCopied.push_back(report.sourcePath + " = " + report.targetPath);
  }

  // Notices of special files, folders not listed, entries not examined,
  // second names of a recording and leftovers that stay, as "special PATH",
  // "unlisted PATH CODE", "unexamined PATH CODE", "same PATH as COPIED" and
  // "leftovers FOLDER CODE".
  std::vector<std::string> notices;
  void SpecialFileSkipped(const std::string& path) override {
    notices.push_back("special " + path);
  }
  void FolderNotListed(const std::string& path, ErrorCode code) override {
    notices.push_back("unlisted " + path + " " + std::to_string(code));
  }
  void EntryNotExamined(const std::string& path, ErrorCode code) override {
    notices.push_back("unexamined " + path + " " + std::to_string(code));
  }
  void SameRecordingSkipped(const std::string& path, const std::string& copiedPath) override {
    notices.push_back("same " + path + " as " + copiedPath);
  }
  void LeftoversNotRemoved(const std::string& folder, ErrorCode code) override {
    notices.push_back("leftovers " + folder + " " + std::to_string(code));
  }

  // A stop is asked for once this many chunks have been copied (never when
  // negative).
  int stopAfterChunks = -1;
  int chunksCopied = 0;
  void CopyProgress(std::uint64_t) override { ++chunksCopied; }
  bool StopRequested() override {
    return stopAfterChunks >= 0 && chunksCopied >= stopAfterChunks;
  }
};

}  // namespace vidmend::testing
