/*
 * Keeps the checksum list: a file of hash-and-name lines. Open and Probe judge a candidate through
 * ListFault. It refuses anything that is not a regular file, is named like a recording or like the
 * program's own files, lies in the source folder, or begins with kPackHeader. Append writes one
 * line at the end, flushes it and cuts the file back on failure. Holds reads the lines once into a
 * set that later appends keep current. A list this run created keeps its path, so RemoveIfNew can
 * delete it while it is still empty.
 */
#include "checksum_list.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "native_path.h"
#include "own_file_name.h"

namespace vidmend::cli {
namespace {

constexpr char kNotARegularFile[] = "not a regular file";
constexpr char kWrittenInPart[] = "the line was written only in part";
constexpr unsigned char kPackHeader[] = {0x00, 0x00, 0x01, 0xBA};

// The list's descriptor, opened for reading (its first and last bytes) and
// for appending: every write goes to its end whatever else writes to it.
#ifdef _WIN32
int OpenList(const std::string& path, bool create) {
  const int flags = _O_RDWR | _O_APPEND | _O_BINARY | _O_NOINHERIT |
                    (create ? _O_CREAT | _O_EXCL : 0);
  return _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}
// Empty, with errno, where the file could not be looked at.
std::optional<bool> IsRegularFile(int fd) {
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0) return std::nullopt;
  return (st.st_mode & _S_IFMT) == _S_IFREG;
}
std::int64_t SizeOf(int fd) { return _filelengthi64(fd); }
bool ReadAt(int fd, std::int64_t offset, void* buffer, unsigned count) {
  return _lseeki64(fd, offset, SEEK_SET) == offset &&
         _read(fd, buffer, count) == static_cast<int>(count);
}
long long WriteOnce(int fd, const std::string& bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
}
bool TruncateTo(int fd, std::int64_t size) { return _chsize_s(fd, size) == 0; }
bool PutOnDisk(int fd) { return _commit(fd) == 0; }
void CloseList(int fd) { _close(fd); }
// The file system keeps a new folder entry in its own journal.
bool PutFolderEntryOnDisk(const std::filesystem::path&) { return true; }
#else
// Non-blocking while it is opened, so that a FIFO nobody reads is not waited on.
int OpenList(const std::string& path, bool create) {
  const int flags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                    (create ? O_CREAT | O_EXCL : 0);
  const int fd = open(path.c_str(), flags, 0666);
  // Blocking is restored at once, so later writes wait rather than fail for want of room.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
// Empty, with errno, where the file could not be looked at.
std::optional<bool> IsRegularFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  return S_ISREG(st.st_mode);
}
std::int64_t SizeOf(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}
bool ReadAt(int fd, std::int64_t offset, void* buffer, unsigned count) {
  return pread(fd, buffer, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}
long long WriteOnce(int fd, const std::string& bytes) {
  for (;;) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n >= 0 || errno != EINTR) return n;  // interrupted before it wrote anything
  }
}
bool TruncateTo(int fd, std::int64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }
bool PutOnDisk(int fd) { return fsync(fd) == 0; }
void CloseList(int fd) { close(fd); }
bool PutFolderEntryOnDisk(const std::filesystem::path& file) {
  const int folder = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  // Some file systems cannot flush a folder; their entries are as safe as they get.
  const bool flushed = fsync(folder) == 0 || errno == EINVAL;
  // errno is kept across close, so the caller's strerror reports why the folder flush failed.
  const int error = errno;
  close(folder);
  errno = error;
  return flushed;
}
#endif

// A case-insensitive test for a dot and then extension at the end: 'MOV001.MPG' matches 'mpg', a
// name of just 'MPG' is too short, and an empty extension matches nothing.
bool EndsInExtension(const std::string& name, const std::string& extension) {
  const std::string ending = "." + extension;
  if (extension.empty() || name.size() < ending.size()) return false;
  const std::size_t start = name.size() - ending.size();
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[start + i]);
    const auto b = static_cast<unsigned char>(ending[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Compares each folder by file identity rather than spelling, from the file's own folder up to the
// root, which is the path that is its own parent. A comparison that errors counts as no match.
bool InFolderTree(const std::filesystem::path& file, const std::string& folder) {
  std::error_code ignored;
  for (std::filesystem::path at = file.parent_path();; at = at.parent_path()) {
    if (std::filesystem::equivalent(at, NativePath(folder), ignored)) return true;
    if (at == at.parent_path()) return false;
  }
}

// Why the open list fd, at file once every link is followed, cannot be the
// list; empty when it can.
std::string Refusal(int fd, const std::filesystem::path& file, const ListGuard& guard) {
  const std::u8string resolved = file.u8string();
  const std::string name(resolved.begin(), resolved.end());
  for (const std::string& extension : guard.extensions) {
    if (EndsInExtension(name, extension)) {
      return "it is '" + name + "', named as the recordings and their copies are";
    }
  }
  const std::u8string fileName = file.filename().u8string();
  if (IsOwnFileName(std::string(fileName.begin(), fileName.end()))) {
    return "it is '" + name + "', a name vidmend-cli keeps for files of its own, which it removes";
  }
  if (!guard.sourceFolder.empty() && InFolderTree(file, guard.sourceFolder)) {
    return "it lies in the source folder '" + guard.sourceFolder + "'";
  }
  // Probe passes fd -1, so the read fails, this test is passed over and only the name is judged.
  unsigned char start[sizeof kPackHeader] = {};
  if (ReadAt(fd, 0, start, sizeof start) && std::memcmp(start, kPackHeader, sizeof start) == 0) {
    return "it begins as a recording does";
  }
  return "";
}

// True when the file has bytes and its last one is not a line break, so the next line must begin
// with one; an empty or unsized file gives false.
bool EndsMidLine(int fd) {
  const std::int64_t size = SizeOf(fd);
  char last = '\n';
  return size > 0 && ReadAt(fd, size - 1, &last, 1) && last != '\n';
}

}  // namespace

namespace {

// Why the list open as fd (resolved as file, or not) cannot be the list;
// empty where it can. isRefusal tells a file that may never be the list.
std::string ListFault(int fd, const std::filesystem::path& file, const std::error_code& resolving,
                      const ListGuard& guard, bool& isRefusal) {
  // A failed stat is an ordinary error. A file that is not regular is a refusal. A path that
  // cannot be resolved is an ordinary error. Past those, Refusal decides.
  isRefusal = false;
  const std::optional<bool> regular = IsRegularFile(fd);
  if (!regular) return std::strerror(errno);
  isRefusal = !*regular;
  if (!*regular) return kNotARegularFile;
  if (resolving) return resolving.message();
  const std::string refusal = Refusal(fd, file, guard);
  isRefusal = !refusal.empty();
  return refusal;
}

bool CanMakeFileIn(const std::filesystem::path& folder) {
#ifdef _WIN32
  return _access(folder.string().c_str(), 2) == 0;
#else
  return access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

std::unique_ptr<ChecksumList> ChecksumList::Open(const std::string& path, const ListGuard& guard,
                                                 std::string& error, bool* refused) {
  bool isRefusal = false;
  bool created = true;
  // Exclusive creation comes first. EEXIST marks an existing list, which is then opened as it is,
  // so created holds only for a file this call made.
  int fd = OpenList(path, true);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = OpenList(path, false);
  }
  if (fd < 0) {
    isRefusal = errno == ENXIO;
    error = isRefusal ? kNotARegularFile : std::strerror(errno);
    if (refused) *refused = isRefusal;
    return nullptr;
  }
  std::error_code resolving;
  const std::filesystem::path file = std::filesystem::canonical(NativePath(path), resolving);
  error = ListFault(fd, file, resolving, guard, isRefusal);
  if (error.empty() && created && !PutFolderEntryOnDisk(file)) error = std::strerror(errno);
  if (!error.empty()) {
    if (refused) *refused = isRefusal;
    CloseList(fd);
    // Only a list this call created is deleted again; an existing file is left in place.
    if (created) std::remove(path.c_str());
    return nullptr;
  }
  // Only a created list keeps its path, which RemoveIfNew needs.
  return std::unique_ptr<ChecksumList>(
      new ChecksumList(fd, EndsMidLine(fd), created ? path : std::string()));
}

// Judges path as Open would, without creating anything. An existing file is opened and checked. A
// missing one is judged by its resolved name and by whether its folder takes a new file.
bool ChecksumList::Probe(const std::string& path, const ListGuard& guard, std::string& error,
                         bool* refused) {
  bool isRefusal = false;
  const int fd = OpenList(path, false);
  if (fd >= 0) {
    std::error_code resolving;
    const std::filesystem::path file = std::filesystem::canonical(NativePath(path), resolving);
    error = ListFault(fd, file, resolving, guard, isRefusal);
    CloseList(fd);
  } else if (errno != ENOENT) {
    isRefusal = errno == ENXIO;
    error = isRefusal ? kNotARegularFile : std::strerror(errno);
  } else {  // to be made: its name is judged, and its folder must take it
    std::error_code resolving;
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(NativePath(path), resolving);
    std::filesystem::path folder = file.parent_path();
    if (resolving) {
      error = resolving.message();
    } else if (const std::string refusal = Refusal(-1, file, guard); !refusal.empty()) {
      error = refusal;
      isRefusal = true;
    } else if (!CanMakeFileIn(folder.empty() ? std::filesystem::path(".") : folder)) {
      error = std::strerror(errno);
    }
  }
  if (refused) *refused = isRefusal;
  return error.empty();
}

ChecksumList::~ChecksumList() { CloseList(file_); }

// Deletes the list only when this run created it and it is still empty; clearing the path makes
// any later call do nothing.
void ChecksumList::RemoveIfNew() {
  if (madePath_.empty() || SizeOf(file_) != 0) return;
  std::remove(madePath_.c_str());
  madePath_.clear();
}

bool ChecksumList::Append(const std::string& hash, const std::string& relativePath,
                          std::string& error) {
  if (relativePath.empty()) {
    error = "the copy has no name in the target folder";
    return false;
  }
  // A list left ending mid-line first gets a line break, so the new line stands on its own.
  const std::string bytes = (endsMidLine_ ? "\n" : "") + ChecksumLine(hash, relativePath);
  const std::int64_t before = SizeOf(file_);
  if (before < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A short write is no failure: the rest follows it, and a write that then
  // fails tells why.
  errno = 0;
  // errno is cleared first, so a write that returns 0 without setting it is told apart as a
  // partial line.
  long long written = 0;
  for (std::size_t done = 0; done < bytes.size(); done += static_cast<std::size_t>(written)) {
    written = WriteOnce(file_, bytes.substr(done));
    if (written <= 0) break;
  }
  // A positive last write means every byte went out, since the loop ends early only on a write of
  // 0 or less. The line must also reach disk before it counts.
  if (written > 0 && PutOnDisk(file_)) {
    endsMidLine_ = false;
    // The set is updated only if Holds has already loaded it; otherwise Holds later reads this
    // line from the file.
    if (lines_) lines_->insert(ChecksumLine(hash, relativePath));
    return true;
  }
  const int cause = errno;
  // A failure that left errno at 0 after a failed write or flush is reported as EIO.
  error = written == 0 && cause == 0 ? kWrittenInPart : std::strerror(cause != 0 ? cause : EIO);
  // No half line stays behind to spoil the next one.
  TruncateTo(file_, before);
  return false;
}

// Loads the list on the first call. Each complete line goes into the set with its break, a
// trailing line without one is left out, and an unreadable list leaves the set empty. Lookups
// compare whole formatted lines.
bool ChecksumList::Holds(const std::string& hash, const std::string& relativePath) {
  if (!lines_) {
    lines_.emplace();
    const std::int64_t size = SizeOf(file_);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (!text.empty() && ReadAt(file_, 0, text.data(), static_cast<unsigned>(text.size()))) {
      for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) break;  // half a line is no line
        lines_->insert(text.substr(at, end + 1 - at));
      }
    }
  }
  return lines_->count(ChecksumLine(hash, relativePath)) != 0;
}

std::string ChecksumLine(const std::string& hash, const std::string& relativePath) {
  // Plain form: hash, two spaces, name, line break. A name holding a line break or carriage return
  // is escaped instead, and the line starts with a backslash: the name a, newline, b is written as
  // a, backslash, n, b.
  if (relativePath.find_first_of("\n\r") == std::string::npos) {
    return hash + "  " + relativePath + "\n";
  }
  std::string line = "\\" + hash + "  ";
  for (const char c : relativePath) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += c;
    }
  }
  return line + "\n";
}

// Strips targetFolder where targetPath begins with it and turns each separator into '/'. Folder
// 'C:\out\' and path 'C:\out\d\a.mpg' with '\' give 'd/a.mpg'. A path outside the folder keeps its
// whole length.
std::string ListedPath(const std::string& targetPath, const std::string& targetFolder,
                       char separator) {
  std::string path = targetPath.rfind(targetFolder, 0) == 0
                         ? targetPath.substr(targetFolder.size())
                         : targetPath;
  for (char& c : path) {
    if (c == separator) c = '/';
  }
  return path;
}

}  // namespace vidmend::cli
