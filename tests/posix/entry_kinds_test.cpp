// What a search tells of entries that are no recordings, and that no pass ever
// opens them: FIFOs, sockets, devices, dangling links, folders of file systems
// that hold no files.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "folder_walk.h"
#include "posix_file_host.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

// Each of the three sources gives an empty string or zero, so this host reads none of them from
// the system, unlike RecordingHost's TimeZoneSources::System().
TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }};
}

// FindFirst already fills the first entry, hence the do-while. A pattern that yields no handle
// gives an empty map, and a repeated name would keep its last kind.
std::map<std::string, EntryKind> KindsIn(PosixFileHost& host, const std::string& folder) {
  std::map<std::string, EntryKind> kinds;
  FindEntry entry;
  const SearchHandle search = host.FindFirst(folder + "/*", entry);
  if (search == kInvalidHandle) return kinds;
  do {
    kinds[entry.name] = entry.kind;
  } while (host.FindNext(search, entry));
  host.FindClose(search);
  return kinds;
}

void MakeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero; the zeroed address supplies it after copy.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  // bind creates the socket's entry in the folder, and closing the descriptor leaves that entry in
  // place.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

class SpecialEntriesTest : public ::testing::Test {
 protected:
  // Every entry ends in ".mpg", so an extension filter alone cannot exclude any of them. The links
  // cover a device, a missing target, a regular file, the roots of /proc, /sys and /dev, and a
  // regular file of procfs.
  void SetUp() override {
    testing::WriteFile(folder_ / "file.mpg", "0123456789");
    ASSERT_EQ(mkdir((folder_ / "folder.mpg").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo((folder_ / "fifo.mpg").c_str(), 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder_ / "zero.mpg").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder_ / "dangling.mpg").c_str()), 0);
    ASSERT_EQ(symlink("file.mpg", (folder_ / "link.mpg").c_str()), 0);
    ASSERT_EQ(symlink("/proc", (folder_ / "proc.mpg").c_str()), 0);
    ASSERT_EQ(symlink("/sys", (folder_ / "sys.mpg").c_str()), 0);
    ASSERT_EQ(symlink("/dev", (folder_ / "dev.mpg").c_str()), 0);
    ASSERT_EQ(symlink("/proc/version", (folder_ / "version.mpg").c_str()), 0);
    MakeSocket(folder_ / "socket.mpg");
  }

  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

TEST_F(SpecialEntriesTest, SearchTellsKindsWithLinksFollowed) {
  // Links are followed: link.mpg reports its target's kind, and dangling.mpg, whose target is
  // missing, reports Unknown. "." and ".." are listed as folders.
  const std::map<std::string, EntryKind> expected = {
      {"file.mpg", EntryKind::File},        {"link.mpg", EntryKind::File},
      {"folder.mpg", EntryKind::Folder},    {"fifo.mpg", EntryKind::Special},
      {"zero.mpg", EntryKind::Special},     {"socket.mpg", EntryKind::Special},
      {"dangling.mpg", EntryKind::Unknown}, {"proc.mpg", EntryKind::Virtual},
      {"sys.mpg", EntryKind::Virtual},      {"dev.mpg", EntryKind::Virtual},
      {"version.mpg", EntryKind::Special},  // a regular file of procfs
      {".", EntryKind::Folder},             {"..", EntryKind::Folder},
  };
  EXPECT_EQ(KindsIn(host_, folder_.path()), expected);

  FindEntry entry;
  const SearchHandle search = host_.FindFirst(folder_ / "file.*", entry);
  ASSERT_NE(search, kInvalidHandle);
  // file.mpg was written with ten bytes.
  EXPECT_EQ(entry.size, 10u);
  host_.FindClose(search);
}

TEST_F(SpecialEntriesTest, FindFirstTellsNothingMatchedFromNotListed) {
  FindEntry entry;
  // A pattern matching nothing in an existing folder leaves LastError at 0. This tells it apart
  // from a missing folder (ENOENT) and from a file used as a folder (ENOTDIR).
  EXPECT_EQ(host_.FindFirst(folder_ / "*.avi", entry), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), 0u);
  EXPECT_EQ(host_.FindFirst(folder_ / "missing/*", entry), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(ENOENT));
  EXPECT_EQ(host_.FindFirst(folder_ / "file.mpg/*", entry), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(ENOTDIR));
}

// Opening a FIFO would block, or release a writer that is waiting for a
// reader only to kill it with SIGPIPE; opening a device can act on it.
TEST_F(SpecialEntriesTest, OnlyRegularFilesOpenAsSources) {
  // A writer waits in open() for a reader; any open would release it.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  // The child blocks in open until some reader opens the FIFO; _exit skips the test framework's
  // cleanup in the child.
  if (writer == 0) {
    open((folder_ / "fifo.mpg").c_str(), O_WRONLY);
    _exit(0);
  }

  // Non-regular targets are refused with EINVAL, folders (including the link to /proc) with
  // EISDIR, and the link to a missing target with ENOENT.
  const std::map<std::string, int> refused = {
      {"fifo.mpg", EINVAL}, {"zero.mpg", EINVAL},   {"socket.mpg", EINVAL},
      {"folder.mpg", EISDIR}, {"dangling.mpg", ENOENT}, {"proc.mpg", EISDIR},
      {"version.mpg", EINVAL},
  };
  for (const auto& [name, error] : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host_.OpenSource(folder_ / name), kInvalidHandle);
    EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(error));
  }
  const FileHandle link = host_.OpenSource(folder_ / "link.mpg");
  EXPECT_NE(link, kInvalidHandle);
  host_.CloseFile(link);

  // 100 ms gives a released writer time to exit; while it still blocks, waitpid with WNOHANG
  // returns 0.
  usleep(100'000);
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the FIFO's writer was released";
  // The writer is killed and reaped either way, so no child outlives the test.
  kill(writer, SIGKILL);
  waitpid(writer, &status, 0);
}

// Collects every folder that a walk lists.
class ListedFolders : public WalkVisitor {
 public:
  // Nothing is recorded here; RecordingHost collects the listed patterns instead.
  bool Entry(const std::string&, const FindEntry&) override { return true; }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode) override {}
  void EntryNotExamined(const std::string&, ErrorCode) override {}
};

class RecordingHost : public PosixFileHost {
 public:
  RecordingHost() : PosixFileHost(TimeZoneSources::System()) {}
  // Each pattern is recorded before delegating, so the test sees every folder the walk asked to
  // list.
  SearchHandle FindFirst(const std::string& pattern, FindEntry& entry) override {
    listed.push_back(pattern);
    return PosixFileHost::FindFirst(pattern, entry);
  }
  std::vector<std::string> listed;
};

// A pass from a folder that holds the system's /dev, /proc and /sys and a
// sysfs and devpts of its own lists none of them.
TEST_F(SpecialEntriesTest, WalkNeverEntersFileLessFileSystems) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string tree = folder_ / "tree";
  std::vector<std::string> mounted;
  for (const char* name : {"dev", "proc", "sys", "sysfs", "pts", "plain"}) {
    testing::MakeFolders(tree + "/" + name);
  }
  const auto bind = [&](const std::string& from, const std::string& to) {
    // A mount that fails is neither recorded nor later unmounted; the test needs at least three to
    // succeed.
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0) mounted.push_back(to);
  };
  bind("/dev", tree + "/dev");
  bind("/proc", tree + "/proc");
  bind("/sys", tree + "/sys");
  if (mount("sysfs", (tree + "/sysfs").c_str(), "sysfs", MS_RDONLY, nullptr) == 0) {
    mounted.push_back(tree + "/sysfs");
  }
  // newinstance gives a devpts of its own, separate from the system's.
  if (mount("devpts", (tree + "/pts").c_str(), "devpts", 0, "newinstance") == 0) {
    mounted.push_back(tree + "/pts");
  }
  // A recording in plain gives the walk an ordinary folder that it must list.
  testing::WriteFile(tree + "/plain/a.mpg", "x");

  RecordingHost host;
  WalkRules rules{"mpg", true, {}};
  ListedFolders visitor;
  WalkFolders(host, tree + "/", rules, visitor);
  // Mounts are detached in reverse order before any check runs, so a failed expectation leaves
  // nothing mounted under the scratch folder.
  for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) umount2(it->c_str(), MNT_DETACH);

  EXPECT_GE(mounted.size(), 3u);
  for (const std::string& pattern : host.listed) {
    SCOPED_TRACE(pattern);
    // No listed pattern may lie under any of the mount points.
    for (const char* name : {"/dev/", "/proc/", "/sys/", "/sysfs/", "/pts/"}) {
      EXPECT_EQ(pattern.find(tree + name), std::string::npos);
    }
  }
  // Listing "plain" with the extension pattern shows that the walk did descend into ordinary
  // subfolders.
  EXPECT_NE(std::find(host.listed.begin(), host.listed.end(), tree + "/plain/*.mpg"),
            host.listed.end());
}

}  // namespace
}  // namespace vidmend
