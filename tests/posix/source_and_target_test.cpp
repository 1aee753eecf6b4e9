/*
 * Tests PosixFileHost against a scratch folder: opening sources, file identity through links,
 * reading and rewinding, and targets that stay unnamed until CommitTarget. They also cover
 * refusing names that are taken or held open as sources, making durable folders, checking a search
 * entry against the file later opened, and WriteAll's loop over short writes. gtest builds a fresh
 * fixture for each test, so each starts with its own folder holding "sub", a symlink "link" to it
 * and "a.mpg". A target is driven as CreateTarget, Write, CommitTarget, then CloseFile, the order
 * the Copy helper follows.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as_other_user.h"
#include "fd_io.h"
#include "posix_file_host.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

// Builds TimeZoneSources from three callables that return an empty string, zero for any 64-bit
// input, and zero, so no host in these tests consults anything real through them.
TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }};
}

// ErrorCode here carries the raw errno value, so LastError can be compared with a cast errno
// constant.
ErrorCode Errno(int error) { return static_cast<ErrorCode>(error); }

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This layout is what every ListFolder expectation counts on: "a.mpg", "link" and "sub" appear
    // in the sorted listings below. An ASSERT failing in SetUp stops the test before its body
    // runs.
    ASSERT_EQ(mkdir((folder_ / "sub").c_str(), 0777), 0);
    ASSERT_EQ(symlink("sub", (folder_ / "link").c_str()), 0);
    testing::WriteFile(folder_ / "a.mpg", "source bytes");
  }

  // Writes content into a new target and commits it; false on any failure.
  bool Copy(const std::string& path, const std::string& content, bool overwrite) {
    // The && skips the commit when the write fails, and CloseFile runs in every case once a handle
    // exists.
    const FileHandle target = host_.CreateTarget(path, overwrite);
    if (target == kInvalidHandle) return false;
    const bool done =
        host_.Write(target, content.data(), content.size()) && host_.CommitTarget(target);
    host_.CloseFile(target);
    return done;
  }

  // Members are destroyed in reverse order, so host_ goes before folder_ and still finds its
  // folder when it closes.
  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

TEST_F(HostFilesTest, FolderNeverOpensAsSource) {
  struct Case {
    std::string path;
    bool readable;
    int error;
  };
  // The link resolves to the folder, so it fails with EISDIR just as "sub" does, while a missing
  // name gives ENOENT.
  const Case cases[] = {
      {folder_ / "a.mpg", true, 0},
      {folder_ / "sub", false, EISDIR},
      {folder_ / "link", false, EISDIR},
      {folder_ / "missing.mpg", false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FileHandle source = host_.OpenSource(c.path);
    EXPECT_EQ(source != kInvalidHandle, c.readable);
    if (source != kInvalidHandle) {
      host_.CloseFile(source);
    } else {
      // LastError is only checked when the open failed.
      EXPECT_EQ(host_.LastError(), Errno(c.error));
    }
  }
}

TEST_F(HostFilesTest, IdentityIsTheSameThroughALink) {
  const std::string sub = host_.Identity(folder_ / "sub");
  EXPECT_FALSE(sub.empty());
  // Identity follows the symlink, with or without a trailing slash, to the same value as "sub"; a
  // missing path gives an empty string.
  EXPECT_EQ(host_.Identity(folder_ / "link"), sub);
  EXPECT_EQ(host_.Identity(folder_ / "link/"), sub);
  EXPECT_NE(host_.Identity(folder_.path()), sub);
  EXPECT_EQ(host_.Identity(folder_ / "missing"), "");
}

TEST_F(HostFilesTest, SourceReadsToTheEndAndRewinds) {
  const FileHandle source = host_.OpenSource(folder_ / "a.mpg");
  ASSERT_NE(source, kInvalidHandle);
  // With a 5-byte buffer, the 12 bytes of "source bytes" come in reads of 5, 5 and 2, and a read
  // returning 0 ends the loop.
  auto readAll = [&] {
    std::string text;
    char buffer[5];
    std::size_t count = 0;
    while (host_.Read(source, buffer, sizeof buffer, count) && count > 0) {
      text.append(buffer, count);
    }
    return text;
  };
  EXPECT_EQ(readAll(), "source bytes");
  ASSERT_TRUE(host_.Rewind(source));
  EXPECT_EQ(readAll(), "source bytes");
  // A source is not written to, nor are its times changed.
  struct stat before {};
  ASSERT_EQ(stat((folder_ / "a.mpg").c_str(), &before), 0);
  // A source is read-only: Write fails and SetCreationTime reports Failed, and the unchanged mtime
  // checked below shows no time was touched.
  EXPECT_FALSE(host_.Write(source, "x", 1));
  EXPECT_EQ(host_.SetCreationTime(source, FileTime{0}), TimeSetResult::Failed);
  host_.CloseFile(source);
  EXPECT_EQ(testing::ReadFile(folder_ / "a.mpg"), "source bytes");
  struct stat after {};
  ASSERT_EQ(stat((folder_ / "a.mpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  std::size_t count = 1;
  char byte;
  // After CloseFile the handle is no longer open, so Read fails with EBADF.
  EXPECT_FALSE(host_.Read(source, &byte, 1, count));
  EXPECT_EQ(host_.LastError(), Errno(EBADF));
}

TEST_F(HostFilesTest, CreateNewRefusesAnExistingName) {
  EXPECT_EQ(host_.CreateTarget(folder_ / "a.mpg", false), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(EEXIST));
  // A dangling symlink counts as a taken name in create-new mode; the listing shows that its
  // target "nowhere" is never created through it.
  ASSERT_EQ(symlink("nowhere", (folder_ / "dangling.mpg").c_str()), 0);
  EXPECT_EQ(host_.CreateTarget(folder_ / "dangling.mpg", false), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(EEXIST));
  EXPECT_EQ(testing::ReadFile(folder_ / "a.mpg"), "source bytes");
  EXPECT_EQ(testing::ListFolder(folder_.path()),
            (std::vector<std::string>{"a.mpg", "dangling.mpg", "link", "sub"}));
}

TEST_F(HostFilesTest, CreateNewCopyAppearsOnlyAtCommit) {
  const std::string path = folder_ / "sub/20090627-093350.mpg";
  // The mask is in force only around CreateTarget and restored at once; the committed mode 0640
  // below is what 0666 gives under mask 027.
  const mode_t oldMask = umask(027);
  const FileHandle target = host_.CreateTarget(path, false);
  umask(oldMask);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.Write(target, "copy", 4));
  // Before the commit the data has no name in the folder.
  EXPECT_FALSE(testing::Exists(path));

  ASSERT_TRUE(host_.CommitTarget(target));
  EXPECT_EQ(testing::ReadFile(path), "copy");
  // After the commit "sub" holds only the final name, with no temporary beside it.
  EXPECT_EQ(testing::ListFolder(folder_ / "sub"),
            std::vector<std::string>{"20090627-093350.mpg"});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // The handle stays open after the commit, and a commit is not undone at close.
  EXPECT_EQ(host_.SetCreationTime(target, FileTime{1246095230}), TimeSetResult::Set);
  host_.CloseFile(target);
  EXPECT_EQ(testing::ReadFile(path), "copy");
}

TEST_F(HostFilesTest, OverwriteReplacesOnlyAtCommit) {
  const std::string path = folder_ / "old.mpg";
  testing::WriteFile(path, "old");
  const FileHandle target = host_.CreateTarget(path, true);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.Write(target, "new copy", 8));
  // Overwrite mode leaves the old content in place until the commit.
  EXPECT_EQ(testing::ReadFile(path), "old");
  ASSERT_TRUE(host_.CommitTarget(target));
  host_.CloseFile(target);
  EXPECT_EQ(testing::ReadFile(path), "new copy");
  EXPECT_EQ(testing::ListFolder(folder_.path()),
            (std::vector<std::string>{"a.mpg", "link", "old.mpg", "sub"}));
}

TEST_F(HostFilesTest, UncommittedTargetLeavesNoTrace) {
  // In both modes an uncommitted target never shows in "sub", not after writing and not after
  // closing.
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    const FileHandle target = host_.CreateTarget(folder_ / "sub/half.mpg", overwrite);
    ASSERT_NE(target, kInvalidHandle);
    EXPECT_TRUE(testing::ListFolder(folder_ / "sub").empty());  // written unnamed
    ASSERT_TRUE(host_.Write(target, "half", 4));
    host_.CloseFile(target);
    EXPECT_TRUE(testing::ListFolder(folder_ / "sub").empty());
  }
  // Nor does a host that goes away with a target open.
  {
    // This host is destroyed with its target still open; the listing after the block shows nothing
    // was named.
    PosixFileHost host(NoMounts());
    ASSERT_NE(host.CreateTarget(folder_ / "sub/half.mpg", false), kInvalidHandle);
  }
  EXPECT_TRUE(testing::ListFolder(folder_ / "sub").empty());
}

TEST_F(HostFilesTest, OpenSourceIsNeverATarget) {
  const FileHandle source = host_.OpenSource(folder_ / "a.mpg");
  ASSERT_NE(source, kInvalidHandle);
  // All three spellings reach the same file: "link/.." resolves through "sub" back to the scratch
  // folder. Each is refused with EBUSY in both modes while this host holds the file open as a
  // source.
  for (const std::string& path : {folder_ / "a.mpg", folder_ / "./a.mpg",
                                  folder_ / "link/../a.mpg"}) {
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(path + (overwrite ? " overwrite" : " create-new"));
      EXPECT_EQ(host_.CreateTarget(path, overwrite), kInvalidHandle);
      EXPECT_EQ(host_.LastError(), Errno(EBUSY));
    }
  }
  host_.CloseFile(source);
  EXPECT_EQ(testing::ReadFile(folder_ / "a.mpg"), "source bytes");
  // Once the source is closed, the same name can be overwritten.
  EXPECT_TRUE(Copy(folder_ / "a.mpg", "replaced", true));
  EXPECT_EQ(testing::ReadFile(folder_ / "a.mpg"), "replaced");
}

TEST_F(HostFilesTest, CommitRefusesANameTakenSinceCreate) {
  const std::string path = folder_ / "race.mpg";
  const FileHandle target = host_.CreateTarget(path, false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.Write(target, "mine", 4));
  // Another writer takes the name between create and commit, so a create-new commit must fail with
  // EEXIST and keep their content.
  testing::WriteFile(path, "theirs");
  EXPECT_FALSE(host_.CommitTarget(target));
  EXPECT_EQ(host_.LastError(), Errno(EEXIST));
  host_.CloseFile(target);
  EXPECT_EQ(testing::ReadFile(path), "theirs");
  EXPECT_EQ(testing::ListFolder(folder_.path()),
            (std::vector<std::string>{"a.mpg", "link", "race.mpg", "sub"}));
}

TEST_F(HostFilesTest, OverwriteCommitRefusesANameOpenedAsSourceSinceCreate) {
  const std::string path = folder_ / "old.mpg";
  testing::WriteFile(path, "old");
  const FileHandle target = host_.CreateTarget(path, true);
  ASSERT_NE(target, kInvalidHandle);
  // Opening the name as a source after an overwrite target was created makes the commit fail with
  // EBUSY, leaving "old".
  const FileHandle source = host_.OpenSource(path);
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_FALSE(host_.CommitTarget(target));
  EXPECT_EQ(host_.LastError(), Errno(EBUSY));
  host_.CloseFile(target);
  host_.CloseFile(source);
  EXPECT_EQ(testing::ReadFile(path), "old");
}

TEST_F(HostFilesTest, TargetInAMissingFolderFails) {
  EXPECT_EQ(host_.CreateTarget(folder_ / "missing/x.mpg", false), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(ENOENT));
  // A path through a regular file fails with ENOTDIR, in overwrite mode as well.
  EXPECT_EQ(host_.CreateTarget(folder_ / "a.mpg/x.mpg", true), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), Errno(ENOTDIR));
}

TEST_F(HostFilesTest, LongestNameStillGetsATemporaryFile) {
  // 251 + 4 = 255 characters; the copy still commits and leaves only that name in "sub".
  const std::string name = std::string(251, 'n') + ".mpg";
  ASSERT_TRUE(Copy(folder_ / ("sub/" + name), "long", false));
  EXPECT_EQ(testing::ListFolder(folder_ / "sub"), std::vector<std::string>{name});
}

// A host that notes each folder whose entries it puts on disk.
class FlushNotingHost : public PosixFileHost {
 public:
  FlushNotingHost() : PosixFileHost(NoMounts()) {}
  std::vector<std::string> flushed;
  int flushError = 0;

 protected:
  // Each call records the folder it was given; a nonzero flushError is returned in place of the
  // real sync.
  int SyncFolder(const std::string& path) override {
    flushed.push_back(path);
    return flushError != 0 ? flushError : PosixFileHost::SyncFolder(path);
  }
};

// A folder the pass makes is put on disk with its parent at once; one that
// stands already is taken as it is; a failure is the mkdir's own.
TEST_F(HostFilesTest, MakeDirectoryMakesOneDurableLevelOrSaysWhyNot) {
  struct Case {
    const char* folder;
    int flushError;
    bool made;
    int error;
    bool flushed;
  };
  // Cases run in order on one folder: the second finds "2009-06-27" made by the first, so it
  // succeeds without a flush. A missing parent gives ENOENT, and a file in the way gives ENOTDIR.
  // An EIO flush reports failure after one flush attempt on the new folder.
  for (const Case& c : {Case{"2009-06-27", 0, true, 0, true},
                        Case{"2009-06-27", 0, true, 0, false},  // stands already
                        Case{"missing/2009-06-27", 0, false, ENOENT, false},
                        Case{"a.mpg", 0, false, ENOTDIR, false},
                        Case{"2009-06-28", EIO, false, EIO, true}}) {
    SCOPED_TRACE(c.folder);
    // A new host per case, so flushed starts empty.
    FlushNotingHost host;
    host.flushError = c.flushError;
    const std::string path = folder_ / c.folder;
    EXPECT_EQ(host.MakeDirectory(path), c.made);
    if (!c.made) {
      EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(c.error));
    }
    EXPECT_EQ(host.flushed, c.flushed ? std::vector<std::string>{path}
                                      : std::vector<std::string>{});
  }
  // A folder whose entry could not be put on disk is not left behind.
  EXPECT_FALSE(testing::Exists(folder_ / "2009-06-28"));
  EXPECT_FALSE(testing::Exists(folder_ / "missing"));
}

// The search's look at an entry and the open of it may lie apart: a file
// put in its place, or changed, meanwhile is not the file that was found.
TEST_F(HostFilesTest, ASourceReplacedOrChangedAfterTheSearchIsNotTheFoundOne) {
  const std::string path = folder_ / "a.mpg";
  struct Case {
    const char* change;
    bool found;
  };
  // "replaced" renames another file of the same size over the name, so size alone cannot tell them
  // apart. "grown" makes the file longer. IsFoundFile rejects both with EAGAIN.
  for (const Case& c : {Case{"none", true}, Case{"replaced", false}, Case{"grown", false}}) {
    SCOPED_TRACE(c.change);
    // Rewriting the file each pass restores it after the previous case changed it.
    testing::WriteFile(path, "source bytes");
    FindEntry entry;
    const SearchHandle search = host_.FindFirst(folder_ / "*.mpg", entry);
    ASSERT_NE(search, kInvalidHandle);
    host_.FindClose(search);
    ASSERT_EQ(entry.name, "a.mpg");
    ASSERT_FALSE(entry.fileId.empty());
    if (std::string(c.change) == "replaced") {
      testing::WriteFile(folder_ / "other", "source bytes");  // the same size
      ASSERT_EQ(rename((folder_ / "other").c_str(), path.c_str()), 0);
    }
    if (std::string(c.change) == "grown") testing::WriteFile(path, "source bytes and more");

    const FileHandle source = host_.OpenSource(path);
    ASSERT_NE(source, kInvalidHandle);
    EXPECT_EQ(host_.IsFoundFile(source, entry), c.found);
    if (!c.found) {
      EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(EAGAIN));
    }
    host_.CloseFile(source);
  }
}

// A search that can list a folder but not look at its entries (read but no
// search permission) says why it has no time for them.
TEST_F(HostFilesTest, AnEntryWhoseTimeCannotBeReadSaysWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  // Mode 0744 on "sub" gives others read but not search, so nobody can list it but not stat its
  // entries.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder_ / "sub").c_str(), 0744), 0);
  testing::WriteFile(folder_ / "sub/b.mpg", "b");
  const int code = testing::AsNobody([&] {
    PosixFileHost host(NoMounts());
    FindEntry entry;
    const SearchHandle search = host.FindFirst(folder_ / "sub/*.mpg", entry);
    if (search == kInvalidHandle) return 1;
    host.FindClose(search);
    // The search still yields the entry, but with no creation time and EACCES as the reason.
    // Returns 1 and 2 tell which check failed.
    if (entry.timeCreate || entry.timeError != static_cast<ErrorCode>(EACCES)) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(WriteAllTest, FullDiskIsAnError) {
  // Every write to /dev/full fails with ENOSPC, and WriteAll returns that errno.
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WriteAll(fd, "abc", 3), ENOSPC);
  close(fd);
}

// What a write() stand-in was given, and how much of it it takes per call.
std::string g_written;
ssize_t g_takes = 0;
int g_calls = 0;
// Stands in for write(): it takes at most g_takes bytes per call, and a negative g_takes returns
// -1 with errno EIO. The call cap turns an endless loop into a failure.
ssize_t TakeSome(int, const void* data, std::size_t count) {
  if (++g_calls > 100) return -1;  // a loop that never ends fails here
  const ssize_t taken = std::min<ssize_t>(g_takes, static_cast<ssize_t>(count));
  if (taken < 0) errno = EIO;
  if (taken > 0) g_written.append(static_cast<const char*>(data), static_cast<std::size_t>(taken));
  return taken;
}

TEST(WriteAllTest, ShortWritesGoOnAndAWriteThatTakesNothingEndsTheLoop) {
  struct Case {
    ssize_t takes;  // per call
    int error;
    const char* written;
  };
  // Taking 2 per call writes "abcde" as 2, 2 and 1 in three calls and returns 0. Taking 0 ends at
  // once with ENOSPC, and -1 ends with EIO. The fd of -1 is never used by TakeSome.
  for (const Case& c : {Case{2, 0, "abcde"}, Case{0, ENOSPC, ""}, Case{-1, EIO, ""}}) {
    SCOPED_TRACE(c.takes);
    g_written.clear();
    g_takes = c.takes;
    g_calls = 0;
    EXPECT_EQ(WriteAll(-1, "abcde", 5, TakeSome), c.error);
    EXPECT_EQ(g_written, c.written);
    EXPECT_LE(g_calls, 3);
  }
}

}  // namespace
}  // namespace vidmend
