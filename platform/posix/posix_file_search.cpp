// Directory search of the POSIX host: matching names and their wall-clock
// creation times.
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "creation_time.h"
#include "directory_search.h"
#include "posix_file_host.h"
#include "wall_clock_offset.h"

namespace vidmend {

SearchHandle PosixFileHost::FindFirst(const std::string& pattern, FindEntry& entry) {
  auto search = std::make_unique<DirectorySearch>();
  search->pattern = SplitSearchPattern(pattern);
  search->dir = opendir(search->pattern.folder.c_str());
  if (search->dir == nullptr) {
    Fail(errno);
    return kInvalidHandle;
  }
  mounts_.AllowRereading();
  search->sysTzMinutesWest = sources_.sysTzMinutesWest();
  // Nothing that matches leaves LastError() 0: the folder was read.
  if (!ReadNextMatch(*search, entry)) return kInvalidHandle;

  const SearchHandle handle = nextSearch_++;
  searches_[handle] = std::move(search);
  return handle;
}

bool PosixFileHost::FindNext(SearchHandle search, FindEntry& entry) {
  const auto it = searches_.find(search);
  if (it == searches_.end()) return Fail(EBADF);
  return ReadNextMatch(*it->second, entry);
}

void PosixFileHost::FindClose(SearchHandle search) { searches_.erase(search); }

bool PosixFileHost::ReadNextMatch(DirectorySearch& search, FindEntry& entry) {
  for (;;) {
    // readdir() tells its end from its failure by errno alone.
    errno = 0;
    const dirent* found = readdir(search.dir);
    if (found == nullptr) return Fail(errno);
    const std::string name = found->d_name;
    if (!MatchesWildcard(search.pattern.wildcard, name)) continue;

    std::string path = search.pattern.folder;
    if (path != "/") path += '/';
    path += name;
    entry.name = name;
    entry.timeCreate.reset();
    entry.timeError = 0;
    entry.fileId.clear();
    CreationStat stat;
    if (StatCreation(AT_FDCWD, path.c_str(), 0, stat)) {
      entry.timeCreate = WallClockCreation(search, stat, path);
      entry.fileId = FileIdOf(makedev(stat.devMajor, stat.devMinor), stat.inode);
    } else {
      entry.timeError = static_cast<ErrorCode>(errno);
    }
    int examineError = 0;
    entry.kind = KindOf(path, mounts_, systemFolders_, entry.size, examineError);
    entry.examineError = static_cast<ErrorCode>(examineError);
    return true;
  }
}

std::optional<std::int64_t> PosixFileHost::WallClockCreation(const DirectorySearch& search,
                                                             const CreationStat& stat,
                                                             const std::string& path) {
  const std::int64_t created = stat.created.seconds;
  // A card's stamps get back the offset the kernel took from them; a moment
  // kept in UTC reads as the zone's rules on its date make it.
  const std::optional<std::int64_t> cardOffset =
      LocalStampOffset(stat, search.sysTzMinutesWest, [&](struct statfs& fs) {
        return statfs(path.c_str(), &fs);
      });
  const std::int64_t offset = cardOffset ? *cardOffset : sources_.offsetAt(created);
  std::int64_t wallClock = 0;
  if (__builtin_add_overflow(created, offset, &wallClock)) return std::nullopt;
  return wallClock;
}

std::optional<std::int64_t> PosixFileHost::LocalStampOffset(
    const CreationStat& stat, int sysTzMinutesWest,
    const std::function<int(struct statfs&)>& statFileSystem) {
  const MountEntry* mount = mounts_.Of(stat.devMajor, stat.devMinor);
  long statfsType = 0;
  if (mount == nullptr) {
    // Asked once per device: a file system keeps its kind of stamps.
    const dev_t device = makedev(stat.devMajor, stat.devMinor);
    const auto known = statfsTypes_.find(device);
    if (known != statfsTypes_.end()) {
      statfsType = known->second;
    } else {
      struct statfs fs {};
      if (statFileSystem(fs) == 0) statfsTypes_[device] = statfsType = static_cast<long>(fs.f_type);
    }
  }
  return vidmend::LocalStampOffset(mount, statfsType, sysTzMinutesWest,
                                   sources_.NowOffsetSeconds());
}

}  // namespace vidmend
