/*
 * Test helpers for the Win32 tests. ScratchFolder makes a uniquely named folder under the
 * temporary folder, and its destructor deletes the whole tree beneath it. The free functions
 * write, read and list files, make a folder and detect Wine. Every folder path handed out ends
 * with a backslash, so callers join names onto it by plain concatenation.
 */
#include "scratch_folder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vidmend::test {

namespace {

// Depth-first: each sub-folder is emptied by a recursive call before it is removed, then folder
// itself is removed. folder must end with a backslash because the "*" pattern and each name are
// appended to it directly. Return values are not checked, so one entry that stays does not stop
// the rest of the removal.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
      } else {
        // As given, a name such as "nul.mpg" would reach a device.
        const std::string file = "\\\\?\\" + path;
        // Clears read-only and similar attributes first, since DeleteFileA refuses a read-only
        // file; NamesThatCannotBeReplacedFail leaves such a file behind.
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // Shared by all instances in the process; together with the process id it makes each name
  // unique, e.g. the third folder made by process 4242 is "vidmend-test-4242-2\".
  static std::atomic<unsigned> counter{0};
  char temp[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  // GetTempPathA returns 0 on failure and the required size when the buffer is too small, so both
  // cases throw instead of using a truncated path.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  path_ = std::string(temp, length) + "vidmend-test-" + std::to_string(GetCurrentProcessId()) +
          "-" + std::to_string(counter++) + "\\";
  // Fails if the name already exists, so a leftover folder with the same process id and counter is
  // reported rather than reused.
  if (!CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot make " + path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // Binary mode writes the bytes as given, with no newline translation, and trunc discards any
  // earlier content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state also covers a failed open, because writing to an unopened stream sets the
  // fail bit.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Tests compare against this sentinel text to assert that a name holds no file.
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  // Sorted so tests can compare against a fixed list whatever order the file system lists entries
  // in.
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot make " + path);
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports wine_get_version and the Windows one does not, so this lookup tells the
  // two apart.
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vidmend::test
