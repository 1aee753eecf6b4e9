#include "temp_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>

#include "fd_io.h"
#include "named_temporary.h"
#include "target_file.h"
#include "temp_name.h"

namespace vidmend {
namespace {

// Entries end in NUL, the one byte no path holds; a torn last entry has none.
constexpr char kEntryEnd = '\0';

// Opens and locks the journal at path, creating it where create; -1 with
// errno (ENOENT where there is none). A journal that a sweep removed while
// this waited for the lock is opened afresh.
int OpenLocked(const std::string& path, bool create, bool& created) {
  for (;;) {
    created = false;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
      fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      created = fd >= 0;
    }
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) != 0) {
      const int error = errno;
      if (created && unlink(path.c_str()) == 0) SyncFolderOf(path);
      close(fd);
      errno = error;
      return -1;
    }
    if (NamesFile(AT_FDCWD, path.c_str(), fd)) return fd;
    close(fd);
  }
}

int ReadAll(int fd, std::string& text) {
  char buffer[4096];
  for (std::uint64_t offset = 0;;) {
    std::size_t count = 0;
    if (const int error = ReadOnceAt(fd, offset, buffer, sizeof buffer, count)) return error;
    if (count == 0) return 0;
    text.append(buffer, count);
    offset += count;
  }
}

// An entry names a temporary below the folder, and nothing else: a journal
// that lists another file (a user's own, one outside the folder) has none of
// its entries acted on but these.
bool IsEntry(const std::string& entry) {
  if (entry.empty() || entry[0] == '/') return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = entry.find('/', start);
    const std::string part = entry.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return IsTempName(part);
    start = slash + 1;
  }
}

// Removes the temporary that entry names below folder where it is stale. The
// way down follows no link, so that no entry reaches out of the folder's tree;
// an entry that would is dropped, as one whose file is gone.
bool RemoveIfStaleBelow(const std::string& folder, const std::string& entry, int& error,
                        std::string& notOurs) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    if (errno == ENOENT) return true;
    error = errno;
    return false;
  }
  std::size_t start = 0;
  for (std::size_t slash; (slash = entry.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const std::string part = entry.substr(start, slash - start);
    const int below = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int failure = errno;
    close(dir);
    if (below < 0) {
      if (failure == ENOENT || failure == ELOOP || failure == ENOTDIR) return true;
      error = failure;
      return false;
    }
    dir = below;
  }
  const bool gone = RemoveIfStale(dir, entry.c_str() + start, error, &notOurs);
  close(dir);
  return gone;
}

}  // namespace

JournalLock::~JournalLock() {
  if (fd_ >= 0) close(fd_);
}

void JournalLock::Hold(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

std::string TempJournal::Path() const {
  if (folder_.empty()) return "";
  return folder_ + (folder_ == "/" ? "" : "/") + kTempJournalName;
}

int TempJournal::SweepIn(const std::string& folder) {
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  notOurs_.clear();
  const std::string path = Path();
  // A failed flush is told, never tried again: a second flush after a
  // failed one proves nothing.
  int flushFailure = 0;
  int failure = SweepOnce(path, flushFailure);
  if (failure != 0) failure = SweepOnce(path, flushFailure);
  return failure != 0 ? failure : flushFailure;
}

int TempJournal::SweepOnce(const std::string& path, int& flushFailure) {
  // Only a regular file is a journal; anything else under its name is the
  // user's to remove, whatever it lists.
  const auto notOurs = [&](const char* what) {
    const std::string told = path + " is " + what;
    if (std::find(notOurs_.begin(), notOurs_.end(), told) == notOurs_.end()) {
      notOurs_.push_back(told);
    }
    return 0;
  };
  bool created = false;
  const int fd = OpenLocked(path, false, created);
  if (fd < 0) {
    if (errno == ELOOP) return notOurs("a symbolic link");
    if (errno == EISDIR) return notOurs("a folder");
    return errno == ENOENT ? 0 : errno;
  }
  struct stat st {};
  const int lookFailure = fstat(fd, &st) == 0 ? 0 : errno;
  if (lookFailure != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return lookFailure != 0 ? lookFailure : notOurs("not a regular file");
  }
  std::string text;
  if (const int error = ReadAll(fd, text)) {
    close(fd);
    return error;
  }
  int failure = 0;
  std::string kept;
  for (std::size_t start = 0, end; (end = text.find(kEntryEnd, start)) != std::string::npos;
       start = end + 1) {
    const std::string entry = text.substr(start, end - start);
    if (!IsEntry(entry)) continue;
    int error = 0;
    std::string notOurs;
    if (RemoveIfStaleBelow(folder_, entry, error, notOurs)) continue;
    if (!notOurs.empty()) {  // dropped from the journal: told once, never acted on
      const std::string told = folder_ + (folder_ == "/" ? "" : "/") + entry + " is " + notOurs;
      if (std::find(notOurs_.begin(), notOurs_.end(), told) == notOurs_.end()) {
        notOurs_.push_back(told);
      }
      continue;
    }
    kept += entry + kEntryEnd;
    if (failure == 0) failure = error;
  }
  // Removed while locked: a run waiting for the lock then opens a new one.
  if (kept.empty()) {
    if (unlink(path.c_str()) != 0) {
      if (errno != ENOENT && failure == 0) failure = errno;
    } else if (const int error = SyncFolderOf(path)) {
      // A journal that a power cut brings back lists nothing that stays; the
      // next run removes it.
      flushFailure = error;
    }
  } else if (kept != text) {
    int error = ftruncate(fd, 0) == 0 ? WriteAll(fd, kept.data(), kept.size()) : errno;
    if (error == 0 && fdatasync(fd) != 0) error = errno;
    if (failure == 0) failure = error;
  }
  close(fd);
  return failure;
}

bool TempJournal::Add(const std::string& tempPath, JournalLock& lock) {
  const std::string prefix = folder_ == "/" ? "/" : folder_ + "/";
  if (folder_.empty() || tempPath.compare(0, prefix.size(), prefix) != 0) return true;
  const std::string entry = tempPath.substr(prefix.size()) + kEntryEnd;
  const std::string path = Path();
  bool created = false;
  const int fd = OpenLocked(path, true, created);
  if (fd < 0) return false;
  lock.Hold(fd);
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  if (const int error = WriteAll(fd, entry.data(), entry.size())) {
    // A torn entry would run into the next one.
    if (ftruncate(fd, end) != 0) {}
    errno = error;
    return false;
  }
  if (fdatasync(fd) != 0) return false;
  if (created) {
    if (const int error = SyncFolderOf(path)) {
      errno = error;
      return false;
    }
  }
  return true;
}

}  // namespace vidmend
