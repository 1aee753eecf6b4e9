/*
 * Makes a private folder under the system's temporary folder with mkdtemp and deletes it, with
 * everything in it, when the TempFolder is destroyed. The free functions write, read, test and
 * list paths, usually inside such a folder.
 */
#include "temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vidmend::test {

TempFolder::TempFolder() {
  std::string templ = (std::filesystem::temp_directory_path() / "vidmend-posix-XXXXXX").string();
  // mkdtemp fills in the six X's inside the string's own buffer, so on success templ already holds
  // the new folder's path.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vidmend::test
