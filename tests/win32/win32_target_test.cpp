// Copies being written: create-new or overwrite, commit, and what is left
// behind when a copy is abandoned.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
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

// Every test works on one target name inside a fresh scratch folder, so NamesIn can check that
// nothing else was left behind.
class TargetTest : public ::testing::Test {
 protected:
  std::string Target() const { return folder / "20090627-093350.mpg"; }

  ScratchFolder folder;
  Win32FileHost host;
};

// One row for each pairing of an existing file with the overwrite flag; error is checked only when
// creates is false.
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
    // CommitTarget puts the written copy under its name; contentAfter and NamesIn then show the
    // result and that no temporary file remains.
    ASSERT_TRUE(host.CommitTarget(target));
    host.CloseFile(target);
  }
  EXPECT_EQ(ReadWholeFile(Target()), c.contentAfter);
  // In every case only the target name remains: a refused create leaves the old file in place and
  // no temporary file.
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

// The last argument names each instance after its label, so a failure reads as, for example,
// Cases/CreateTargetTest.ExistingKept.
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
  // Another writer claims the name between the create and the commit.
  test::WriteWholeFile(Target(), "theirs");
  // Without overwrite the commit refuses to replace that file, and the other writer's content
  // survives.
  EXPECT_FALSE(host.CommitTarget(target));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_FILE_EXISTS));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), "theirs");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

TEST_F(TargetTest, AnUncommittedCopyLeavesNothing) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  // Until the commit the copy is a temporary file beside the target, and its name begins with a
  // dot.
  EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);  // the temporary file
  EXPECT_EQ(NamesIn(folder.Path())[0].front(), '.');
  ASSERT_TRUE(host.Write(target, "partial", 7));
  host.CloseFile(target);
  // Closing without a commit deletes the temporary file, so the folder is empty again.
  EXPECT_EQ(NamesIn(folder.Path()), Names{});
}

TEST_F(TargetTest, AFailedCommitLeavesNothingAndARetryCanSucceed) {
  // The name is taken by a folder after the create: the rename fails.
  const FileHandle target = host.CreateTarget(Target(), true);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "new", 3));
  // A folder now holds the target name, so even an overwriting commit cannot put the file there.
  test::MakeFolder(Target());
  EXPECT_FALSE(host.CommitTarget(target));
  EXPECT_NE(host.LastError(), 0u);
  host.CloseFile(target);
  // Only the folder remains; the temporary file is gone after the failed commit and the close.
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
  // With the folder gone, the same name is free for the retry.
  RemoveDirectoryA(Target().c_str());

  const FileHandle retry = host.CreateTarget(Target(), true);
  ASSERT_NE(retry, kInvalidHandle);
  ASSERT_TRUE(host.Write(retry, "new", 3));
  ASSERT_TRUE(host.CommitTarget(retry));
  host.CloseFile(retry);
  EXPECT_EQ(ReadWholeFile(Target()), "new");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

// The folder of the copy that a child process starts, and the event that it
// sets once the copy is under way.
constexpr char kKillFolderVariable[] = "VIDMEND_TEST_KILL_FOLDER";
constexpr char kKillEventVariable[] = "VIDMEND_TEST_KILL_EVENT";

// Not a test of its own: the child process of AKilledProcessLeavesNoCopy.
TEST(KilledWriter, DISABLED_WritesUntilKilled) {
  char folderPath[MAX_PATH + 1];
  char eventName[MAX_PATH + 1];
  if (!GetEnvironmentVariableA(kKillFolderVariable, folderPath, sizeof folderPath) ||
      !GetEnvironmentVariableA(kKillEventVariable, eventName, sizeof eventName)) {
    // Run with the normal suite it finds no variables and skips; being disabled, it runs only when
    // asked for with --gtest_also_run_disabled_tests.
    GTEST_SKIP() << "started by AKilledProcessLeavesNoCopy only";
  }
  Win32FileHost host;
  const FileHandle target = host.CreateTarget(std::string(folderPath) + "copy.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  // Writes 100000 bytes into the uncommitted copy before signalling, so the temporary file holds
  // data when the process is killed.
  ASSERT_TRUE(host.Write(target, std::string(100000, 'p').data(), 100000));
  HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
  ASSERT_NE(started, nullptr);
  SetEvent(started);
  // Sleeps so that the parent kills it while the copy is still open and uncommitted.
  Sleep(60000);
}

TEST_F(TargetTest, AKilledProcessLeavesNoCopy) {
  // The event name includes this process's id, so runs at the same time do not share an event.
  const std::string eventName = "vidmend-test-started-" + std::to_string(GetCurrentProcessId());
  // Manual reset, so once set the event stays signalled until it is waited on.
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(started, nullptr);
  // Set before CreateProcessA, which passes this process's environment on to a child when given no
  // environment block; both are cleared right after.
  SetEnvironmentVariableA(kKillFolderVariable, folder.Path().c_str());
  SetEnvironmentVariableA(kKillEventVariable, eventName.c_str());
  char self[MAX_PATH + 1];
  ASSERT_NE(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  // Runs this same test binary, filtered down to the disabled child test.
  std::string command = std::string("\"") + self +
                        "\" --gtest_filter=KilledWriter.DISABLED_WritesUntilKilled"
                        " --gtest_also_run_disabled_tests";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // command.data() gives a writable buffer, which CreateProcessA needs for its command line.
  const bool created = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kKillFolderVariable, nullptr);
  SetEnvironmentVariableA(kKillEventVariable, nullptr);
  ASSERT_TRUE(created);
  const HANDLE waitFor[] = {started, child.hProcess};
  // Wakes on whichever comes first, the child's signal or its exit, with a one-minute limit.
  const DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, 60000);
  // While the child is alive, its temporary copy is the folder's only entry.
  EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);  // the copy being written
  // TerminateProcess ends the child without running any of its own cleanup, as a crash would.
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  CloseHandle(started);
  // Checked only after every handle is closed, so a failed assert leaks none of them;
  // WAIT_OBJECT_0 means the event came first.
  ASSERT_EQ(woke, WAIT_OBJECT_0) << "the child ended before its copy was under way";
  // Even a killed writer leaves no temporary file behind.
  EXPECT_EQ(NamesIn(folder.Path()), Names{});
}

TEST_F(TargetTest, AnUncommittedReplacementLeavesTheOldFile) {
  test::WriteWholeFile(Target(), "old");
  const FileHandle target = host.CreateTarget(Target(), true);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "partial", 7));
  host.CloseFile(target);
  // Without a commit the replacement never reaches the name, and the old content stays.
  EXPECT_EQ(ReadWholeFile(Target()), "old");
  EXPECT_EQ(NamesIn(folder.Path()), Names{"20090627-093350.mpg"});
}

TEST_F(TargetTest, AnOpenSourceIsNeverItsOwnTarget) {
  test::WriteWholeFile(Target(), "source");
  const FileHandle source = host.OpenSource(Target());
  ASSERT_NE(source, kInvalidHandle);
  // With overwrite, the open source blocks the replacement through its sharing; without it, the
  // name is simply taken.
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
  // RemoveTree clears this attribute before deleting, so the scratch folder can still be removed
  // afterwards.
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
  // The read-only file keeps its content despite the overwrite request.
  EXPECT_EQ(ReadWholeFile(folder / "locked.mpg"), "old");
  EXPECT_EQ(NamesIn(folder.Path()), (Names{"folder.mpg", "locked.mpg"}));
}

TEST_F(TargetTest, TheHandleStaysUsableAfterTheCommit) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, "abc", 3));
  ASSERT_TRUE(host.CommitTarget(target));
  // Creation time can still be read and set through the handle after the commit.
  FileTime time;
  EXPECT_TRUE(host.GetCreationTime(target, time));
  EXPECT_EQ(host.SetCreationTime(target, time), TimeSetResult::Set);
  // Writes after the commit go to the committed file, which ends up holding abcdef.
  ASSERT_TRUE(host.Write(target, "def", 3));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), "abcdef");
}

// Bytes that differ from one offset to the next, so that a block out of place shows.
std::string PatternedBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // 251 is prime, so the pattern's period shares no factor with power-of-two block sizes, and a
  // block at the wrong offset compares unequal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

TEST_F(TargetTest, ALargeWriteArrivesWhole) {
  // 3 MiB plus 17 bytes, so the data ends in a partial block.
  const std::string bytes = PatternedBytes(3 * 1024 * 1024 + 17);
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, bytes.data(), bytes.size()));
  ASSERT_TRUE(host.CommitTarget(target));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), bytes);
}

std::int64_t CreationTicks(const std::string& path) {
  // Reads the time directly from the file system and not through the host, so the host's own
  // reports are checked against it.
  HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // -1 marks an open or read failure.
  if (file == INVALID_HANDLE_VALUE) return -1;
  FILETIME created;
  const bool read = GetFileTime(file, &created, nullptr, nullptr);
  CloseHandle(file);
  if (!read) return -1;
  // Joins the two 32-bit halves into one count of 100-ns ticks.
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
}

TEST_F(TargetTest, AnUncommittedCopyReadsBackAsWritten) {
  const std::string bytes = PatternedBytes(2 * 1024 * 1024 + 5);
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.Write(target, bytes.data(), bytes.size()));
  // FlushTarget comes before any ReadBack of the uncommitted copy.
  ASSERT_TRUE(host.FlushTarget(target)) << host.LastError();
  // Whole chunks to the end, as a pass reads it, then pieces from any offset.
  std::string read;
  std::vector<char> chunk(1024 * 1024);
  std::size_t count = 0;
  do {
    // Reads from offset read.size(), so the offset follows the bytes already read: 1 MiB, 1 MiB,
    // then 5 bytes, then 0 at the end.
    ASSERT_TRUE(host.ReadBack(target, read.size(), chunk.data(), chunk.size(), count))
        << host.LastError();
    read.append(chunk.data(), count);
  } while (count != 0);
  EXPECT_EQ(read, bytes);
  // Offset 1 is just past the start, 4095 makes the 10 bytes cross the 4096-byte mark, and 1048577
  // starts just past the first chunk.
  for (const std::uint64_t offset : {std::uint64_t{1}, std::uint64_t{4095}, std::uint64_t{1048577}}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(host.ReadBack(target, offset, chunk.data(), 10, count)) << host.LastError();
    EXPECT_EQ(std::string(chunk.data(), count), bytes.substr(offset, 10));
  }
  ASSERT_TRUE(host.CommitTarget(target));
  host.CloseFile(target);
  EXPECT_EQ(ReadWholeFile(Target()), bytes);
}

TEST_F(TargetTest, CreationTimePassesFromSourceToCopy) {
  test::WriteWholeFile(folder / "MOV001.MPG", "data");
  const FileHandle source = host.OpenSource(folder / "MOV001.MPG");
  ASSERT_NE(source, kInvalidHandle);
  FileTime sourceTime;
  // Shows that GetCreationTime works on a source; the value itself is not compared.
  ASSERT_TRUE(host.GetCreationTime(source, sourceTime));
  host.CloseFile(source);

  // A time well away from now, so that keeping it is not an accident.
  const FileTime recorded{(11'644'473'600LL + 1'246'095'230LL) * 10'000'000LL};
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  // The time is set after the commit, through the still-open handle.
  ASSERT_TRUE(host.CommitTarget(target));
  // The copy's own creation time, to compare against if the set is refused.
  const std::int64_t own = CreationTicks(Target());
  const TimeSetResult result = host.SetCreationTime(target, recorded);
  host.CloseFile(target);

  // Only where Wine refuses the time as NotStorable does the check switch to the copy keeping its
  // own time.
  if (result == TimeSetResult::NotStorable && test::RunningUnderWine()) {
    // Wine keeps no creation time: the copy says so and keeps its own.
    EXPECT_EQ(CreationTicks(Target()), own);
    GTEST_SKIP() << "Wine does not keep a file's creation time; "
                    "the time is checked on Windows and on the POSIX host";
  }
  EXPECT_EQ(result, TimeSetResult::Set);
  // Elsewhere the file's stored ticks must equal exactly the ticks that were given.
  EXPECT_EQ(CreationTicks(Target()), recorded.value);
}

TEST_F(TargetTest, ATimeThatIsNoFileTimeLeavesTheCopysOwn) {
  const FileHandle target = host.CreateTarget(Target(), false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host.CommitTarget(target));
  const std::int64_t own = CreationTicks(Target());
  // 0 would mean "leave unchanged" to the system; a negative count is no time.
  for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
    SCOPED_TRACE(value);
    // Each value is refused without touching the file.
    EXPECT_EQ(host.SetCreationTime(target, FileTime{value}), TimeSetResult::NotStorable);
  }
  host.CloseFile(target);
  // The copy still has the creation time it got at the commit.
  EXPECT_EQ(CreationTicks(Target()), own);
}

TEST_F(TargetTest, InvalidHandlesFailWithAReason) {
  // 12345 and 777 were never handed out by this host, so both calls fail with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(host.CommitTarget(12345));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_INVALID_HANDLE));
  FindEntry entry;
  EXPECT_FALSE(host.FindNext(777, entry));
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace vidmend
