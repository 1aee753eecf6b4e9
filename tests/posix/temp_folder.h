// A fresh folder under the system's temporary folder, removed with all it holds.
#pragma once

#include <string>
#include <vector>

namespace vidmend::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, without a trailing '/'.
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFileText(const std::string& path);
bool PathExists(const std::string& path);
// Names in folder, "." and ".." left out, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

}  // namespace vidmend::test
