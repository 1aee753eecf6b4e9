// A fresh folder per test, removed with everything in it afterwards, and the
// file helpers that tests on real folders use on it.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace vidmend::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Seconds since the epoch of a UTC date and time.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second);

void MakeFolders(const std::string& path);
// Writes bytes to path, making its folders.
void WriteFile(const std::string& path, const std::string& bytes);
// The same, and sets its modification time.
void WriteFile(const std::string& path, const std::string& bytes, std::time_t modified);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::time_t ModifiedTime(const std::string& path);

// Names in folder, sorted.
std::vector<std::string> ListFolder(const std::string& folder);
// Every file and folder below folder, as sorted paths relative to it; folders
// end in "/". Hidden names are listed too.
std::vector<std::string> TreeOf(const std::string& folder);
// The entries of TreeOf whose names do not begin with a full stop anywhere.
std::vector<std::string> VisibleTreeOf(const std::string& folder);

}  // namespace vidmend::testing
