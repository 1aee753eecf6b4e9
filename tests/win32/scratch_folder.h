// A fresh folder under the temporary folder, removed with all it holds.
#pragma once

#include <string>
#include <vector>

namespace vidmend::test {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, ending with a backslash.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void WriteWholeFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Names in folder (ending with a backslash), sorted, without "." and "..".
std::vector<std::string> NamesIn(const std::string& folder);
void MakeFolder(const std::string& path);

// True under Wine, whose behaviour differs from Windows in a few known places.
bool RunningUnderWine();

}  // namespace vidmend::test
