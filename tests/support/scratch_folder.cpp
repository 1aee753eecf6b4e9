/*
 * Makes a uniquely named folder under the system temp directory for each ScratchFolder and removes
 * it with all its contents when the object is destroyed. The free functions write, read,
 * time-stamp, test and list files by plain path strings. The timed WriteFile first writes through
 * the plain one, then sets the times. VisibleTreeOf filters the output of TreeOf.
 */
#include "scratch_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vidmend::testing {

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "vidmend-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in pattern's buffer, so pattern becomes the new folder's path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Errors are swallowed so the destructor never throws.
  fs::remove_all(path_, ignored);
}

std::string ScratchFolder::operator/(const std::string& relative) const {
  // Joins with a single "/" and no checks: "/tmp/x" / "a/b" gives "/tmp/x/a/b".
  return path_ + "/" + relative;
}

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  // struct tm counts years from 1900 and months from 0. timegm reads the fields as UTC, so
  // UtcTime(1970, 1, 1, 0, 0, 1) returns 1.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return ::timegm(&fields);
}

void MakeFolders(const std::string& path) { fs::create_directories(path); }

void WriteFile(const std::string& path, const std::string& bytes) {
  MakeFolders(fs::path(path).parent_path().string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes, std::time_t modified) {
  WriteFile(path, bytes);
  // Index 0 is the access time and index 1 the modification time. Both get the same value, and
  // flag 0 follows a link.
  const struct timespec times[2] = {{modified, 0}, {modified, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a dangling link still counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

std::time_t ModifiedTime(const std::string& path) {
  struct stat status {};
  // Returns -1 when stat fails. stat follows links.
  if (::stat(path.c_str(), &status) != 0) return -1;
  return status.st_mtim.tv_sec;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TreeOf(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Only the folder part is resolved: a link is listed under its own name.
    std::string relative =
        (fs::relative(entry.path().parent_path(), folder) / entry.path().filename())
            .lexically_normal()
            .string();
    // is_directory follows links, so a link to a folder also gets "/".
    if (entry.is_directory()) relative += "/";
    entries.push_back(relative);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> VisibleTreeOf(const std::string& folder) {
  std::vector<std::string> visible;
  for (const std::string& entry : TreeOf(folder)) {
    // entry[0] checks the first component and "/." checks every later one. For example "a/.git/"
    // is dropped and "a.b/c" is kept.
    if (entry[0] != '.' && entry.find("/.") == std::string::npos) visible.push_back(entry);
  }
  return visible;
}

}  // namespace vidmend::testing
