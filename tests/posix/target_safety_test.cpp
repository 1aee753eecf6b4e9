// Copies that must not harm what stands at their name, leave nothing behind
// when they fail or are cut short, and notice a source that changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as_other_user.h"
#include "fd_io.h"
#include "mounted_folder.h"
#include "posix_file_host.h"
#include "scratch_folder.h"
#include "target_file.h"
#include "temp_registry.h"

namespace vidmend {
namespace {

using testing::ListFolder;
using testing::ReadFile;

TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }};
}

ErrorCode Errno(int error) { return static_cast<ErrorCode>(error); }

// Writes content into a new target of host and commits it; the error, or 0.
ErrorCode Copy(PosixFileHost& host, const std::string& path, const std::string& content,
               bool overwrite) {
  const FileHandle target = host.CreateTarget(path, overwrite);
  if (target == kInvalidHandle) return host.LastError();
  const bool done =
      host.Write(target, content.data(), content.size()) && host.CommitTarget(target);
  const ErrorCode error = done ? 0 : host.LastError();
  host.CloseFile(target);
  return error;
}

// Writes content into a new target, reads it back from the storage before the
// commit and commits it; what was read back.
std::string CopyReadBack(PosixFileHost& host, const std::string& path,
                         const std::string& content) {
  const FileHandle target = host.CreateTarget(path, false);
  EXPECT_NE(target, kInvalidHandle);
  EXPECT_TRUE(host.Write(target, content.data(), content.size()));
  EXPECT_TRUE(host.FlushTarget(target));
  std::string back;
  char buffer[3];
  std::size_t count = 0;
  while (host.ReadBack(target, back.size(), buffer, sizeof buffer, count) && count > 0) {
    back.append(buffer, count);
  }
  EXPECT_TRUE(host.CommitTarget(target));
  host.CloseFile(target);
  return back;
}

class TargetSafetyTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

TEST_F(TargetSafetyTest, OverwriteRefusesAFolderOrAReadOnlyFileAtCreate) {
  ASSERT_EQ(mkdir((folder_ / "folder.mpg").c_str(), 0777), 0);
  testing::WriteFile(folder_ / "read-only.mpg", "keep");
  ASSERT_EQ(chmod((folder_ / "read-only.mpg").c_str(), 0444), 0);
  EXPECT_EQ(host_.CreateTarget(folder_ / "folder.mpg", true), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(EISDIR));
  EXPECT_EQ(host_.CreateTarget(folder_ / "read-only.mpg", true), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(EACCES));
  EXPECT_EQ(ReadFile(folder_ / "read-only.mpg"), "keep");
  EXPECT_EQ(ListFolder(folder_.path()),
            (std::vector<std::string>{"folder.mpg", "read-only.mpg"}));
}

TEST_F(TargetSafetyTest, OverwriteRefusesAFileTheUserMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  testing::WriteFile(folder_ / "root's.mpg", "keep");  // 0644, root's own
  const int code = testing::AsNobody([&] {
    PosixFileHost host(NoMounts());
    if (host.CreateTarget(folder_ / "root's.mpg", true) != kInvalidHandle) return 1;
    if (host.LastError() != Errno(EACCES)) return 2;
    return Copy(host, folder_ / "own.mpg", "mine", true) == 0 ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(folder_ / "root's.mpg"), "keep");
  EXPECT_EQ(ReadFile(folder_ / "own.mpg"), "mine");

  // A file anyone may write, in a sticky folder: only its owner replaces it.
  ASSERT_EQ(chmod(folder_.path().c_str(), 01777), 0);
  ASSERT_EQ(chmod((folder_ / "root's.mpg").c_str(), 0666), 0);
  EXPECT_EQ(testing::AsNobody([&] {
              PosixFileHost host(NoMounts());
              if (host.CreateTarget(folder_ / "root's.mpg", true) != kInvalidHandle) return 1;
              if (host.LastError() != Errno(EPERM)) return 2;
              return Copy(host, folder_ / "own.mpg", "again", true) == 0 ? 0 : 3;
            }),
            0);
  EXPECT_EQ(ReadFile(folder_ / "root's.mpg"), "keep");
  EXPECT_EQ(ReadFile(folder_ / "own.mpg"), "again");

  // The sticky folder's owner may replace any file in it they may write.
  ASSERT_EQ(chown(folder_.path().c_str(), testing::kNobody, testing::kNobody), 0);
  EXPECT_EQ(testing::AsNobody([&] {
              PosixFileHost host(NoMounts());
              return Copy(host, folder_ / "root's.mpg", "folder owner's", true) == 0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(ReadFile(folder_ / "root's.mpg"), "folder owner's");
}

// A host whose folder flushes, or file flushes, fail.
class FailingFlushHost : public PosixFileHost {
 public:
  FailingFlushHost() : PosixFileHost(NoMounts()) {}
  int syncError = EIO;
  int fileSyncError = 0;

 protected:
  int SyncFolder(const std::string&) override { return syncError; }
  int SyncFile(int fd) override {
    return fileSyncError != 0 ? fileSyncError : PosixFileHost::SyncFile(fd);
  }
};

// Data that could not be put on disk gets no name: a power cut could leave
// the name over an empty or torn file.
TEST_F(TargetSafetyTest, FailedFileFlushLeavesNoName) {
  FailingFlushHost host;
  host.syncError = 0;
  host.fileSyncError = EIO;
  testing::WriteFile(folder_ / "old.mpg", "old");
  for (const auto& [name, overwrite] :
       {std::pair{"new.mpg", false}, std::pair{"new.mpg", true}, std::pair{"old.mpg", true}}) {
    SCOPED_TRACE(std::string(name) + (overwrite ? " overwrite" : ""));
    EXPECT_EQ(Copy(host, folder_ / name, "copy", overwrite), Errno(EIO));
    EXPECT_EQ(ListFolder(folder_.path()), std::vector<std::string>{"old.mpg"});
    EXPECT_EQ(ReadFile(folder_ / "old.mpg"), "old");
  }
}

TEST_F(TargetSafetyTest, FailedFolderFlushTakesANewNameAwayAgain) {
  FailingFlushHost host;
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    EXPECT_EQ(Copy(host, folder_ / "new.mpg", "copy", overwrite), Errno(EIO));
    EXPECT_TRUE(ListFolder(folder_.path()).empty());
  }
  // A copy that replaced a file cannot give the file back: it stays, and a
  // Retry replaces it again.
  testing::WriteFile(folder_ / "old.mpg", "old");
  EXPECT_EQ(Copy(host, folder_ / "old.mpg", "copy", true), Errno(EIO));
  EXPECT_EQ(ListFolder(folder_.path()), std::vector<std::string>{"old.mpg"});
  host.syncError = 0;
  EXPECT_EQ(Copy(host, folder_ / "old.mpg", "retry", true), 0u);
  EXPECT_EQ(ReadFile(folder_ / "old.mpg"), "retry");
}

TEST_F(TargetSafetyTest, UnnamedCopyReadsBackBeforeItsCommit) {
  EXPECT_EQ(CopyReadBack(host_, folder_ / "a.mpg", "recording"), "recording");
  EXPECT_EQ(ReadFile(folder_ / "a.mpg"), "recording");
}

// Temporaries that killed runs left behind go with the next copy into their
// folder; a file of another user that merely bears such a name stays.
TEST_F(TargetSafetyTest, StaleTemporariesOfThisUserGo) {
  testing::WriteFile(folder_ / ".a.mpg.vidmend-Ab12Cd", "stale");
  testing::WriteFile(folder_ / ".vidmend-xyz789", "stale, of a long name");
  testing::WriteFile(folder_ / ".b.mpg.vidmend-toolong1", "not ours");
  testing::WriteFile(folder_ / ".c.mpg.vidmend-Theirs", "another user's");
  testing::WriteFile(folder_ / "a.mpg.vidmend-Ab12Cd", "the user's own, without the dot");
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown((folder_ / ".c.mpg.vidmend-Theirs").c_str(), testing::kNobody,
                    testing::kNobody),
              0);
  }
  EXPECT_EQ(Copy(host_, folder_ / "new.mpg", "new", false), 0u);
  std::vector<std::string> expected = {".b.mpg.vidmend-toolong1", "a.mpg.vidmend-Ab12Cd",
                                       "new.mpg"};
  if (asRoot) expected.insert(expected.begin() + 1, ".c.mpg.vidmend-Theirs");
  EXPECT_EQ(ListFolder(folder_.path()), expected);
}

TEST_F(TargetSafetyTest, TwoWritersOfOneNameNeverMix) {
  PosixFileHost other(NoMounts());
  const std::string path = folder_ / "same.mpg";
  const FileHandle first = host_.CreateTarget(path, false);
  const FileHandle second = other.CreateTarget(path, false);
  ASSERT_NE(first, kInvalidHandle);
  ASSERT_NE(second, kInvalidHandle);
  ASSERT_TRUE(host_.Write(first, "first", 5));
  ASSERT_TRUE(other.Write(second, "second", 6));
  EXPECT_TRUE(other.CommitTarget(second));
  EXPECT_FALSE(host_.CommitTarget(first));
  EXPECT_EQ(host_.LastError(), Errno(EEXIST));
  host_.CloseFile(first);
  other.CloseFile(second);
  EXPECT_EQ(ReadFile(path), "second");
  EXPECT_EQ(ListFolder(folder_.path()), std::vector<std::string>{"same.mpg"});
}

TEST_F(TargetSafetyTest, HostileNames) {
  struct Case {
    std::string name;
    ErrorCode error;  // of IsValidName, then of the copy
  };
  const Case cases[] = {
      {"new\nline\x1b.mpg", 0},
      {std::string(251, 'n') + ".mpg", 0},  // NAME_MAX
      {std::string(252, 'n') + ".mpg", Errno(ENAMETOOLONG)},
      {"a/../../gone.mpg", Errno(EINVAL)},
      {std::string("nul\0.mpg", 8), Errno(EINVAL)},
      {"..", Errno(EINVAL)},
      {"", Errno(EINVAL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!host_.IsValidName(c.name)) {
      EXPECT_EQ(host_.LastError(), c.error);
      continue;
    }
    EXPECT_EQ(Copy(host_, folder_ / c.name, "x", false), c.error);
  }
  EXPECT_EQ(ListFolder(folder_.path()),
            (std::vector<std::string>{"new\nline\x1b.mpg", std::string(251, 'n') + ".mpg"}));
  // A path longer than the system takes fails as such.
  std::string deep = folder_.path();
  while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
  EXPECT_EQ(Copy(host_, deep + "/x.mpg", "x", false), Errno(ENAMETOOLONG));
}

TEST_F(TargetSafetyTest, FullOrReadOnlyTargetLeavesNothing) {
  testing::MountedFolder tmpfs(64);
  if (!tmpfs.Mounted()) GTEST_SKIP() << tmpfs.Reason();
  EXPECT_EQ(Copy(host_, tmpfs / "big.mpg", std::string(128 * 1024, 'b'), false),
            Errno(ENOSPC));
  EXPECT_TRUE(ListFolder(tmpfs.path()).empty());
  EXPECT_EQ(Copy(host_, tmpfs / "small.mpg", "s", false), 0u);
  ASSERT_TRUE(tmpfs.RemountReadOnly());
  EXPECT_EQ(Copy(host_, tmpfs / "other.mpg", "o", false), Errno(EROFS));
  EXPECT_EQ(Copy(host_, tmpfs / "small.mpg", "o", true), Errno(EROFS));
  EXPECT_EQ(ListFolder(tmpfs.path()), std::vector<std::string>{"small.mpg"});
}

// Reads source to its end; the error of the last read, or 0.
ErrorCode ReadToEnd(PosixFileHost& host, FileHandle source) {
  char buffer[4];
  std::size_t count = 0;
  while (host.Read(source, buffer, sizeof buffer, count)) {
    if (count == 0) return 0;
  }
  return host.LastError();
}

TEST_F(TargetSafetyTest, SourceChangedWhileReadFailsAtItsEnd) {
  const std::string path = folder_ / "a.mpg";
  const auto change = [&](const char* how) {
    const std::string what = how;
    if (what == "grows") testing::WriteFile(path, "0123456789 and more");
    if (what == "shrinks") {
      ASSERT_EQ(truncate(path.c_str(), 3), 0);
    }
    if (what == "is touched") {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
  };
  for (const char* how : {"grows", "shrinks", "is touched"}) {
    SCOPED_TRACE(how);
    testing::WriteFile(path, "0123456789");
    const FileHandle source = host_.OpenSource(path);
    ASSERT_NE(source, kInvalidHandle);
    char buffer[4];
    std::size_t count = 0;
    ASSERT_TRUE(host_.Read(source, buffer, sizeof buffer, count));
    change(how);
    EXPECT_EQ(ReadToEnd(host_, source), Errno(EAGAIN));
    // Read again from the start, it is one whole.
    ASSERT_TRUE(host_.Rewind(source));
    EXPECT_EQ(ReadToEnd(host_, source), 0u);
    host_.CloseFile(source);
  }
}

TEST(StopFlagTest, InterruptedReadFailsOnceAStopIsAsked) {
  struct sigaction action {};
  action.sa_handler = [](int) { StopFlag() = 1; };  // no SA_RESTART
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  alarm(1);
  char byte;
  std::size_t count = 0;
  EXPECT_EQ(ReadOnce(fds[0], &byte, 1, count), EINTR);
  EXPECT_EQ(WriteAll(fds[1], "x", 1), 0);  // nothing interrupts it
  StopFlag() = 0;
  sigaction(SIGALRM, &old, nullptr);
  close(fds[0]);
  close(fds[1]);
}

int Refuse(int error) {
  errno = error;
  return -1;
}

// A file system that has neither a no-replace rename nor hard links: the
// temporary is renamed only where the name is free, or may be replaced.
TEST_F(TargetSafetyTest, WithoutNoReplaceRenameOrLinksATakenNameStays) {
  const NamingCalls calls{[](const char*, const char*) { return Refuse(EINVAL); },
                          [](const char*, const char*) { return Refuse(EPERM); }, ::rename};
  struct Case {
    bool taken;
    bool overwrite;
    int error;
    const char* named;  // what the name holds afterwards
  };
  for (const Case& c : {Case{false, false, 0, "copy"}, Case{true, false, EEXIST, "theirs"},
                        Case{true, true, 0, "copy"}}) {
    SCOPED_TRACE(std::to_string(c.taken) + std::to_string(c.overwrite));
    testing::WriteFile(folder_ / ".a.mpg.vidmend-Ab12Cd", "copy");
    if (c.taken) testing::WriteFile(folder_ / "a.mpg", "theirs");
    bool replaced = false;
    EXPECT_EQ(MoveIntoPlace(folder_ / ".a.mpg.vidmend-Ab12Cd", folder_ / "a.mpg", c.overwrite,
                            replaced, calls),
              c.error);
    EXPECT_EQ(replaced, c.taken && c.overwrite);
    EXPECT_EQ(ReadFile(folder_ / "a.mpg"), c.named);
    unlink((folder_ / ".a.mpg.vidmend-Ab12Cd").c_str());
    unlink((folder_ / "a.mpg").c_str());
  }
}

// exFAT through FUSE: no unnamed files, no hard links, names compared
// without regard to case.
class NamedTemporaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!card_.Mounted()) GTEST_SKIP() << card_.Reason();
  }
  // Names of the temporary files in the card's top folder.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& name : ListFolder(card_.path())) {
      if (name.find(".vidmend-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  testing::MountedFolder card_{{"mkfs.exfat"}, 8, "mount.exfat-fuse"};
  PosixFileHost host_{NoMounts()};
};

TEST_F(NamedTemporaryTest, CopyIsWrittenUnderALockedDotName) {
  const FileHandle target = host_.CreateTarget(card_ / "a.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_EQ(Temporaries().size(), 1u);
  EXPECT_EQ(Temporaries()[0].rfind(".a.mpg.vidmend-", 0), 0u);
  // Another run in the same folder leaves a live writer's temporary alone.
  PosixFileHost other(NoMounts());
  EXPECT_EQ(Copy(other, card_ / "b.mpg", "b", false), 0u);
  ASSERT_EQ(Temporaries().size(), 1u);

  ASSERT_TRUE(host_.Write(target, "copy", 4));
  ASSERT_TRUE(host_.CommitTarget(target));
  host_.CloseFile(target);
  EXPECT_EQ(ListFolder(card_.path()), (std::vector<std::string>{"a.mpg", "b.mpg"}));
}

TEST_F(NamedTemporaryTest, CopyReadsBackBeforeItsCommit) {
  EXPECT_EQ(CopyReadBack(host_, card_ / "a.mpg", "recording"), "recording");
  EXPECT_EQ(ListFolder(card_.path()), std::vector<std::string>{"a.mpg"});
}

TEST_F(NamedTemporaryTest, KilledWritersTemporaryGoesWithTheNextRun) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixFileHost host(NoMounts());
    const FileHandle target = host.CreateTarget(card_ / "a.mpg", false);
    host.Write(target, "half", 4);
    _exit(target == kInvalidHandle ? 1 : 0);  // as if killed: nothing cleaned up
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Temporaries().size(), 1u);

  EXPECT_EQ(Copy(host_, card_ / "b.mpg", "b", false), 0u);
  EXPECT_EQ(ListFolder(card_.path()), std::vector<std::string>{"b.mpg"});
}

// A killed run's temporary in a folder that the next run never writes into
// goes all the same: the journal at the top of the target lists it. A live
// writer's temporary stays, and so does its entry.
TEST_F(NamedTemporaryTest, KilledRunsTemporaryAnywhereInTheTargetGoesWithTheNextRun) {
  const std::string dated = card_ / "2009-06-27";
  ASSERT_EQ(mkdir(dated.c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixFileHost host(NoMounts());
    host.RemoveLeftovers(card_.path());
    const FileHandle target = host.CreateTarget(dated + "/a.mpg", false);
    host.Write(target, "half", 4);
    _exit(target == kInvalidHandle ? 1 : 0);  // as if killed: nothing cleaned up
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ListFolder(dated).size(), 1u);
  EXPECT_EQ(ListFolder(dated)[0].rfind(".a.mpg.vidmend-", 0), 0u);
  EXPECT_EQ(ListFolder(card_.path()),
            (std::vector<std::string>{".vidmend-temporaries", "2009-06-27"}));

  host_.RemoveLeftovers(card_.path());
  const FileHandle live = host_.CreateTarget(card_ / "b.mpg", false);
  ASSERT_NE(live, kInvalidHandle);
  PosixFileHost next(NoMounts());
  next.RemoveLeftovers(card_.path());
  EXPECT_TRUE(ListFolder(dated).empty());
  ASSERT_EQ(Temporaries().size(), 2u);  // the live writer's, and the journal
  host_.CloseFile(live);
  next.RemoveLeftovers(card_.path());
  EXPECT_EQ(ListFolder(card_.path()), std::vector<std::string>{"2009-06-27"});
}

TEST_F(NamedTemporaryTest, SignalHandlerRemovesTheTemporaryInProgress) {
  const FileHandle target = host_.CreateTarget(card_ / "a.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.Write(target, "half", 4));
  RemovePendingTemporaries();
  EXPECT_TRUE(Temporaries().empty());  // FUSE keeps the data hidden until the close
  EXPECT_FALSE(host_.CommitTarget(target));
  host_.CloseFile(target);
  EXPECT_TRUE(ListFolder(card_.path()).empty());
}

TEST_F(NamedTemporaryTest, ANameTakenMeanwhileIsNotReplaced) {
  const FileHandle target = host_.CreateTarget(card_ / "a.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.Write(target, "copy", 4));
  testing::WriteFile(card_ / "A.MPG", "theirs");  // the same name on the card
  EXPECT_FALSE(host_.CommitTarget(target));
  EXPECT_EQ(host_.LastError(), Errno(EEXIST));
  host_.CloseFile(target);
  EXPECT_EQ(ListFolder(card_.path()), std::vector<std::string>{"A.MPG"});
  EXPECT_EQ(ReadFile(card_ / "A.MPG"), "theirs");
}

TEST_F(NamedTemporaryTest, NamesDifferingInCaseAreOneFile) {
  ASSERT_EQ(Copy(host_, card_ / "A.mpg", "first", false), 0u);
  EXPECT_EQ(host_.Identity(card_ / "a.mpg"), host_.Identity(card_ / "A.mpg"));
  EXPECT_NE(host_.Identity(card_ / "a.mpg"), "");
  EXPECT_EQ(Copy(host_, card_ / "a.mpg", "second", false), Errno(EEXIST));
  const FileHandle source = host_.OpenSource(card_ / "A.mpg");
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_EQ(Copy(host_, card_ / "a.mpg", "second", true), Errno(EBUSY));
  host_.CloseFile(source);
  ASSERT_EQ(mkdir((card_ / "Sub").c_str(), 0777), 0);
  EXPECT_EQ(host_.Identity(card_ / "SUB/"), host_.Identity(card_ / "sub"));
  EXPECT_NE(host_.Identity(card_ / "sub"), host_.Identity(card_ / "a.mpg"));
  EXPECT_EQ(ReadFile(card_ / "A.mpg"), "first");
}

}  // namespace
}  // namespace vidmend
