// The checksum list of vidmend-cli --checksums: a line "HASH  PATH" per copy,
// as xxh128sum writes them, PATH relative to the target folder with '/'
// between names, so that `xxh128sum -c` in the target folder checks the copies.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace vidmend::cli {

class ChecksumList {
 public:
  // Opens path for appending, creating it where it is missing. Empty with
  // error set where it cannot be opened.
  static std::unique_ptr<ChecksumList> Open(const std::string& path, std::string& error);
  ~ChecksumList();
  ChecksumList(const ChecksumList&) = delete;
  ChecksumList& operator=(const ChecksumList&) = delete;

  // Appends the line of one copy and puts it on disk. False with error set
  // where it cannot, or where the name cannot stand on one line of the list.
  bool Append(const std::string& hash, const std::string& relativePath, std::string& error);

 private:
  explicit ChecksumList(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

// targetPath relative to targetFolder (which ends in separator), with '/'
// between names.
std::string ListedPath(const std::string& targetPath, const std::string& targetFolder,
                       char separator);

}  // namespace vidmend::cli
