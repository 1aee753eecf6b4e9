// The settings key as a per-user INI file. The handle holds only the file's path:
// every query reads the file anew and every set re-reads it, changes one value
// and replaces the file atomically, so two programs sharing the key lose no
// values other than the one both set.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings_file.h"
#include "settings_key.h"

namespace vidmend {

struct SettingsKeyState {
  std::string folder;
  std::string path;
  std::uint32_t access = 0;
};

namespace {

// The folder that holds every key of the current user.
std::optional<std::string> ConfigRoot() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  // No usable environment: fall back to the account's home folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir) + "/.config";
  }
  return std::nullopt;
}

// Splits "Software\Vendor\Name" into its parts, dropping the leading
// "Software". Empty on a malformed key name.
std::vector<std::string> KeyParts(std::string_view subKey) {
  std::vector<std::string> parts;
  while (true) {
    std::size_t end = subKey.find('\\');
    std::string part(subKey.substr(0, end));
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
      return {};
    }
    parts.push_back(std::move(part));
    if (end == std::string_view::npos) break;
    subKey.remove_prefix(end + 1);
  }
  if (parts.size() > 1 && strcasecmp(parts.front().c_str(), "Software") == 0) {
    parts.erase(parts.begin());
  }
  return parts;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates folder and every missing parent with mode 0700.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string prefix = folder.substr(0, slash);
    if (!IsFolder(prefix)) {
      if (mkdir(prefix.c_str(), 0700) != 0 && !(errno == EEXIST && IsFolder(prefix))) {
        return false;
      }
    }
    if (slash == std::string::npos) return true;
  }
}

// Creates the key's file, empty, unless something already stands at path.
bool MakeFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return true;
  if (errno != ENOENT) return false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST;  // made by another program meanwhile
  return close(fd) == 0;
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  char buffer[65536];
  while (true) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return ReadResult::kFailed;
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return ReadResult::kRead;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t count = write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Replaces the file at path by text: a temporary file in the same folder is
// written, flushed to disk and renamed over it, so readers see either the old
// or the new file, never a part of one.
bool ReplaceFile(const SettingsKeyState& key, std::string_view text) {
  std::string temp = key.folder + "/.settings-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text) && fsync(fd) == 0;
  written = (close(fd) == 0) && written;
  if (!written || rename(temp.c_str(), key.path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable. The new file is in place either way, so
  // a failure here is not reported as a failed set.
  int folderFd = open(key.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}

}  // namespace

long SettingsKeyCreate(const char* subKey, std::uint32_t access, SettingsKey* result) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = nullptr;
  if (subKey == nullptr) return kErrorInvalidParameter;
  std::vector<std::string> parts = KeyParts(subKey);
  if (parts.empty()) return kErrorInvalidParameter;
  std::optional<std::string> root = ConfigRoot();
  if (!root) return kErrorFileNotFound;

  std::string folder = *root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder += "/" + parts[i];
  std::string path = folder + "/" + parts.back() + ".ini";
  if (!MakeFolders(folder) || !MakeFile(path)) return kErrorAccessDenied;

  *result = new SettingsKeyState{std::move(folder), std::move(path), access};
  return kErrorSuccess;
}

long SettingsKeyQuery(SettingsKey key, const char* name, std::uint32_t* type, char* data,
                      std::uint32_t* size) {
  if (key == nullptr) return kErrorInvalidHandle;
  if (name == nullptr || (data != nullptr && size == nullptr)) return kErrorInvalidParameter;
  if ((key->access & kKeyQueryValue) == 0) return kErrorAccessDenied;

  std::string text;
  if (ReadWholeFile(key->path, text) != ReadResult::kRead) return kErrorFileNotFound;
  settings_file::Values values = settings_file::Parse(text);
  const settings_file::Value* value = settings_file::Find(values, name);
  if (value == nullptr) return kErrorFileNotFound;
  if (value->data.size() > std::numeric_limits<std::uint32_t>::max()) return kErrorInvalidData;

  auto needed = static_cast<std::uint32_t>(value->data.size());
  if (type != nullptr) *type = kRegSz;
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return kErrorSuccess;
  }
  if (*size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  std::memcpy(data, value->data.data(), needed);
  *size = needed;
  return kErrorSuccess;
}

long SettingsKeySet(SettingsKey key, const char* name, std::uint32_t type, const char* data,
                    std::uint32_t size) {
  if (key == nullptr) return kErrorInvalidHandle;
  if (name == nullptr || type != kRegSz || (data == nullptr && size != 0)) {
    return kErrorInvalidParameter;
  }
  if ((key->access & kKeySetValue) == 0) return kErrorAccessDenied;

  // A file that exists but cannot be read is not rewritten: its values would
  // be lost.
  std::string text;
  if (ReadWholeFile(key->path, text) == ReadResult::kFailed) return kErrorReadFault;
  settings_file::Values values = settings_file::Parse(text);
  std::string bytes = (size == 0) ? std::string() : std::string(data, size);
  if (settings_file::Value* value = settings_file::Find(values, name)) {
    value->data = std::move(bytes);
  } else {
    values.push_back({name, std::move(bytes)});
  }
  return ReplaceFile(*key, settings_file::Format(values)) ? kErrorSuccess : kErrorWriteFault;
}

long SettingsKeyClose(SettingsKey key) {
  delete key;
  return kErrorSuccess;
}

}  // namespace vidmend
