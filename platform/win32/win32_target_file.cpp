#include "win32_target_file.h"

#include <atomic>
#include <cstddef>
#include <vector>

#include "ansi_text.h"

namespace vidmend {

namespace {

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A name short enough to fit wherever the copy's own name fits, beginning with
// a full stop so that a pass over this folder never takes it for a source.
std::string TempName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + ".vidmend-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++) + ".tmp";
}

// Marks the open file to go when its last handle closes (the process's end
// included, however it ends), or takes the mark back.
bool SetDeleteOnClose(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition);
}

// Refuses the name as CREATE_NEW or CREATE_ALWAYS would have refused it.
bool NameAccepts(const std::string& path, bool overwrite, DWORD& error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // absent, or the create says why
  if (!overwrite) {
    error = ERROR_FILE_EXISTS;
    return false;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  // A source is open with read sharing only, so asking for the right to
  // replace it fails with a sharing violation while it is open.
  HANDLE probe = CreateFileA(path.c_str(), DELETE | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND;  // gone meanwhile: nothing to replace
  }
  CloseHandle(probe);
  return true;
}

}  // namespace

std::unique_ptr<Win32TargetFile> Win32TargetFile::Create(const std::string& path,
                                                         bool overwrite, DWORD& error) {
  if (!NameAccepts(path, overwrite, error)) return nullptr;

  const std::string folder = FolderOf(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tempPath = TempName(folder);
    // Others may only read it: the copy is read back through a second,
    // unbuffered handle before it is committed.
    HANDLE handle = CreateFileA(tempPath.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      std::unique_ptr<Win32TargetFile> target(
          new Win32TargetFile(handle, path, std::move(tempPath), overwrite));
      // The reader is opened first: a file marked for deletion opens no more.
      target->reader_ = ReOpenFile(handle, GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   FILE_FLAG_NO_BUFFERING);
      if (target->reader_ == INVALID_HANDLE_VALUE) target->readerError_ = GetLastError();
      // Where the file system takes no such mark, the file is removed by
      // name when the copy is abandoned.
      target->marked_ = SetDeleteOnClose(handle, true);
      return target;
    }
    error = GetLastError();
    // A name left by an earlier run: try the next one.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

Win32TargetFile::Win32TargetFile(HANDLE handle, std::string path, std::string tempPath,
                                 bool overwrite)
    : handle_(handle), path_(std::move(path)), tempPath_(std::move(tempPath)),
      overwrite_(overwrite) {}

Win32TargetFile::~Win32TargetFile() {
  if (reader_ != INVALID_HANDLE_VALUE) CloseHandle(reader_);
  CloseHandle(handle_);
  if (!committed_ && !marked_) DeleteFileA(tempPath_.c_str());
}

// Everything that can fail comes before the rename, which is the last step:
// a failure leaves the marked temporary alone, and nothing under the name.
bool Win32TargetFile::Commit(DWORD& error) {
  if (committed_) return true;
  const std::wstring name = WideFromAnsi(path_);
  if (name.empty()) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  if (!FlushFileBuffers(handle_) || (marked_ && !SetDeleteOnClose(handle_, false))) {
    error = GetLastError();
    return false;
  }
  marked_ = false;
  const std::size_t nameBytes = name.size() * sizeof(WCHAR);
  std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(WCHAR));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = overwrite_ ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(name.begin(), name.end(), rename->FileName);
  rename->FileName[name.size()] = L'\0';
  if (!SetFileInformationByHandle(handle_, FileRenameInfo, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    error = GetLastError();
    // The same refusal as a create-new of that name.
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    marked_ = SetDeleteOnClose(handle_, true);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace vidmend
