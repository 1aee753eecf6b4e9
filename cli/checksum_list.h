// The checksum list of vidmend-cli --checksums: a line "HASH  PATH" per copy,
// as xxh128sum writes them, PATH relative to the target folder with '/'
// between names, so that `xxh128sum -c` in the target folder checks the copies.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vidmend::cli {

// What the list may never be, whatever name or link leads to it: a file
// named as the recordings or their copies are, a file that begins as a
// recording does, or any file of the source tree. Lines appended to it would
// change a recording.
struct ListGuard {
  std::string sourceFolder;
  std::vector<std::string> extensions;  // without the dot, any case
};

class ChecksumList {
 public:
  // Opens path for appending, creating it (and putting its folder entry on
  // disk) where it is missing. Empty with error set where it cannot be opened
  // or is one that guard refuses; a list created here is then removed.
  // refused, where given, tells a file that may never be the list (not a
  // regular file, or one that guard refuses) from a failure of the system.
  static std::unique_ptr<ChecksumList> Open(const std::string& path, const ListGuard& guard,
                                            std::string& error, bool* refused = nullptr);
  // What Open would say of path, with nothing created, opened for writing
  // or changed: for a dry run. False with error (and refused) set as Open
  // would set them.
  static bool Probe(const std::string& path, const ListGuard& guard, std::string& error,
                    bool* refused = nullptr);
  ~ChecksumList();
  ChecksumList(const ChecksumList&) = delete;
  ChecksumList& operator=(const ChecksumList&) = delete;

  // Appends the line of one copy in one write and puts it on disk; a list
  // whose last line has no line break gets one first. False with error set
  // where it cannot: the list is then as it was before.
  bool Append(const std::string& hash, const std::string& relativePath, std::string& error);
  // Whether the list holds the line of this copy: one that a run cut off
  // between the copy and its line never wrote. The list is read once, at the
  // first question; a list that cannot be read holds no line.
  bool Holds(const std::string& hash, const std::string& relativePath);
  // Removes the list where Open made it and nothing was written to it since:
  // for a run refused after its lists were opened, which leaves none behind.
  void RemoveIfNew();

 private:
  ChecksumList(int file, bool endsMidLine, std::string madePath)
      : file_(file), endsMidLine_(endsMidLine), madePath_(std::move(madePath)) {}
  int file_;
  bool endsMidLine_;
  std::string madePath_;  // where Open made the list; empty where it stood before
  std::optional<std::set<std::string>> lines_;  // once read, with those appended since
};

// The line of one copy. A name holding a line break is written as xxh128sum
// and sha256sum write it: the line begins with a backslash, and the name has
// "\\" for a backslash, "\n" and "\r" for line breaks. Any other name is
// written as it is, which every xxh128sum reads back to the same name.
std::string ChecksumLine(const std::string& hash, const std::string& relativePath);

// targetPath relative to targetFolder (which ends in separator), with '/'
// between names.
std::string ListedPath(const std::string& targetPath, const std::string& targetFolder,
                       char separator);

}  // namespace vidmend::cli
