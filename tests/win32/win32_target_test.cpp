// Copies being written: create-new or overwrite, commit, and what is left
// behind when a copy is abandoned.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_folder.h"
#include "win32_file_host.h"

namespace vidmend {
namespace {

using test::NamesIn;
using test::ReadWholeFile;
using test::ScratchFolder;
using Names = std::vector<std::string>;

class TargetTest : public ::testing::Test {
 protected:
  std::string Target() const { return folder / "20090627-093350.mpg"; }

  ScratchFolder folder;
  Win32FileHost host;
};

struct CreateCase {
  const char* label;
  bool exists;
  bool overwrite;
  bool creates;
  ErrorCode error;
  const char* contentAfter;  // under the name once the copy is closed
};

class CreateTargetTest : public TargetTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateTargetTest, KeepsOrReplacesAsAsked) {
  const CreateCase& c = GetParam();
  if (c.exists) test::WriteWholeFile(Target(), "old");

  const FileHandle target = host.CreateTarget(Target(), c.overwrite);
  ASSERT_EQ(target != kInvalidHandle, c.creates);
  if (!c.creates) {
    EXPECT_EQ(host.LastError(), c.error);
  } else {
    ASSERT_TRUE(host.Write(target, "new", 3));
    // Until the commit the name shows what was there before, if anything.
    EXPECT_EQ(ReadWholeFile(Target()), c.exists ? "old" : "<missing>");
    ASSERT_TRUE(host.CommitTarget(target));
    host.CloseFile(target);
  }
  EXPECT_EQ(ReadWholeFile(Target()), c.contentAfter);
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateTargetTest,
    ::testing::Values(CreateCase{"NewName", false, false, true, 0, "new"},
                      CreateCase{"NewNameOverwrite", false, true, true, 0, "new"},
                      CreateCase{"ExistingKept", true, false, false, ERROR_FILE_EXISTS, "old"},
                      CreateCase{"ExistingReplaced", true, true, true, 0, "new"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TargetTest, ANameThatAppearsBeforeTheCommitIsKept) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "new", 3));
  test::WriteWholeFile(Target(), "theirs");
  EXPECT_FALSE(host.CommitTarget(target));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_FILE_EXISTS));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), "theirs");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

TEST_F(TargetTest, AnUncommittedCopyLeavesNothing) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);  // the temporary file
  EXPECT_EQ(NamesIn(folder.Path())[0].front(), '.');
  ASSERT_TRUE(host.Write(target, "partial", 7));
  host.CloseFile(target);
  EXPECT_EQ(NamesIn(folder.Path()), Names{});
}

TEST_F(TargetTest, AnUncommittedReplacementLeavesTheOldFile) {
  test::WriteWholeFile(Target(), "old");
  const FileHandle target = host.CreateTarget(Target(), true);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "partial", 7));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), "old");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

TEST_F(TargetTest, AnOpenSourceIsNeverItsOwnTarget) {
  test::WriteWholeFile(Target(), "source");
  const FileHandle source = host.OpenSource(Target());
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_EQ(host.CreateTarget(Target(), true), kInvalidHandle);
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(host.CreateTarget(Target(), false), kInvalidHandle);
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_FILE_EXISTS));
  host.CloseFile(source);
  EXPECT_EQ(ReadWholeFile(Target()), "source");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

TEST_F(TargetTest, NamesThatCannotBeReplacedFail) {
  test::MakeFolder(folder / "folder.mpg");
  test::WriteWholeFile(folder / "locked.mpg", "old");
  SetFileAttributesA((folder / "locked.mpg").c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    std::string path;
    ErrorCode error;
  };
  const Case cases[] = {
      {folder / "folder.mpg", ERROR_ACCESS_DENIED},
      {folder / "locked.mpg", ERROR_ACCESS_DENIED},
      {folder / "missing\\clip.mpg", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(host.CreateTarget(c.path, true), kInvalidHandle);
    EXPECT_EQ(host.LastError(), c.error);
  }
  EXPECT_EQ(ReadWholeFile(folder / "locked.mpg"), "old");
  EXPECT_EQ(NamesIn(folder.Path()), (Names{"folder.mpg", "locked.mpg"}));
}

TEST_F(TargetTest, TheHandleStaysUsableAfterTheCommit) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "abc", 3));
  ASSERT_TRUE(host.CommitTarget(target));
  FileTime time;
  EXPECT_TRUE(host.GetCreationTime(target, time));
  EXPECT_EQ(host.SetCreationTime(target, time), TimeSetResult::Set);
  ASSERT_TRUE(host.Write(target, "def", 3));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), "abcdef");
}

TEST_F(TargetTest, ALargeWriteArrivesWhole) {
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, bytes.data(), bytes.size()));
  ASSERT_TRUE(host.CommitTarget(target));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), bytes);
}

TEST_F(TargetTest, CreationTimePassesFromSourceToCopy) {
  test::WriteWholeFile(folder / "MOV001.MPG", "data");
  const FileHandle source = host.OpenSource(folder / "MOV001.MPG");
  ASSERT_NE(source, kInvalidHandle);
  FileTime sourceTime;
  ASSERT_TRUE(host.GetCreationTime(source, sourceTime));
  host.CloseFile(source);

  // A time well away from now, so that keeping it is not an accident.
  const FileTime recorded{(11'644'473'600LL + 1'246'095'230LL) * 10'000'000LL};
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.CommitTarget(target));
  ASSERT_EQ(host.SetCreationTime(target, recorded), TimeSetResult::Set);
  host.CloseFile(target);

  HANDLE copy = CreateFileA(Target().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(copy, INVALID_HANDLE_VALUE);
  FILETIME created;
  ASSERT_TRUE(GetFileTime(copy, &created, nullptr, nullptr));
  CloseHandle(copy);
  const auto kept = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  if (kept != recorded.value && test::RunningUnderWine()) {
    GTEST_SKIP() << "Wine does not keep a file's creation time; "
                    "the time is checked on Windows and on the POSIX host";
  }
  EXPECT_EQ(kept, recorded.value);
}

TEST_F(TargetTest, InvalidHandlesFailWithAReason) {
  EXPECT_FALSE(host.CommitTarget(12345));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_INVALID_HANDLE));
  FindEntry entry;
  EXPECT_FALSE(host.FindNext(777, entry));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace vidmend
