// Copies that cannot finish: the program stopped or killed mid-copy, waiting
// on a question, or a target that fills up. No file may ever bear a copy's
// name without all of its bytes, and nothing of an unfinished copy stays.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "cli_run_fixture.h"
#include "recordings.h"
#include "tmpfs_mount.h"

namespace vidmend::testing {
namespace {

// True when process pid has a file open in folder: its copy is under way.
bool HasFileOpenIn(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = ::opendir(fds.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    char target[4096];
    const ssize_t n =
        ::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, n).rfind(folder + "/", 0) == 0) found = true;
  }
  ::closedir(listing);
  return found;
}

// Waits until until() holds or the child has ended; true in the first case.
template <typename Condition>
bool WaitWhileRunning(CliProcess& child, Condition until) {
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  while (child.Running() && std::chrono::steady_clock::now() < deadline) {
    if (until()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class StopMidCopyTest : public CliRunTest {
 protected:
  void SetUp() override {
    CliRunTest::SetUp();
    // Half a gigabyte that takes no room on the card, to be caught mid-copy.
    const std::string path = source + "/a.mpg";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{512} << 20), 0);
    ::close(fd);
    const struct timespec times[2] = {{RecordedAt(), 0}, {RecordedAt(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Starts the copy and holds the child stopped (SIGSTOP) with its copy open
  // in the target folder.
  void StartAndCatchMidCopy(CliProcess& child) {
    ASSERT_TRUE(WaitWhileRunning(child, [&] { return HasFileOpenIn(child.pid(), target); }))
        << "the copy was not caught under way\n" << Describe(child.Result());
    child.Signal(SIGSTOP);
    ASSERT_TRUE(HasFileOpenIn(child.pid(), target)) << "the copy ended before the stop";
  }
};

class StopSignalTest : public StopMidCopyTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, EndsThePassAndRemovesTheUnfinishedCopy) {
  const int signal = GetParam();
  CliProcess child({"--on-error=abort", source, target}, scratch.path(), CliInput::DevNull);
  StartAndCatchMidCopy(child);
  child.Signal(signal);
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.Wait(kHangLimit));
  const CliResult r = child.Result();

  EXPECT_TRUE(r.exited && r.exitCode == 128 + signal) << Describe(r);
  EXPECT_EQ(r.out.rfind("Interrupted: 0 files copied", 0), 0u) << Describe(r);
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{}) << "a temporary was left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A stopped run takes back the date folders it made and left empty, and no
// other folder.
TEST_F(StopMidCopyTest, StopRemovesTheEmptyDateFoldersTheRunMade) {
  struct Case {
    const char* name;
    std::vector<std::string> foldersBefore;  // in the target
    std::vector<std::string> treeAfter;
  };
  const Case cases[] = {
      {"made by the run", {}, {}},
      {"there before", {"2009-06-27"}, {"2009-06-27/"}},
      {"another one there before", {"2009-06-26"}, {"2009-06-26/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target);
    MakeFolders(target);
    for (const std::string& folder : c.foldersBefore) MakeFolders(target + "/" + folder);
    CliProcess child({"-d", "--on-error=abort", source, target}, scratch.path(), CliInput::DevNull);
    StartAndCatchMidCopy(child);
    child.Signal(SIGINT);
    child.Signal(SIGCONT);
    ASSERT_TRUE(child.Wait(kHangLimit));
    const CliResult r = child.Result();
    EXPECT_TRUE(r.exited && r.exitCode == 130) << Describe(r);
    EXPECT_EQ(TreeOf(target), c.treeAfter);
  }
}

// Where the target's file system can hold a file without a name, even a kill
// that gives the program no chance to tidy up leaves nothing.
TEST_F(StopMidCopyTest, KillLeavesNothingWhereCopiesAreUnnamed) {
  const int probe = ::open(target.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "the target's file system has no unnamed files";
  ::close(probe);
  CliProcess child({"--on-error=abort", source, target}, scratch.path(), CliInput::DevNull);
  StartAndCatchMidCopy(child);
  child.Kill(SIGKILL);
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{});
}

TEST_F(CliRunTest, StopWhileWaitingForAnAnswerEndsAsAbort) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  WriteFile(source + "/b.mpg", recording.source, RecordedAt() + 60);
  WriteFile(target + "/20090627-093350.mpg", "an older copy");  // a question for a.mpg

  CliProcess child({"--on-error=ask", source, target}, scratch.path(), CliInput::OpenPipe);
  const std::string errPath = scratch / "cli-stderr.txt";
  ASSERT_TRUE(WaitWhileRunning(
      child, [&] { return ReadFile(errPath).find(kQuestion) != std::string::npos; }))
      << Describe(child.Result());
  child.Signal(SIGINT);
  ASSERT_TRUE(child.Wait(kHangLimit)) << "the question still waits";
  const CliResult r = child.Result();

  EXPECT_TRUE(r.exited && r.exitCode == 128 + SIGINT) << Describe(r);
  EXPECT_EQ(CountOf(r.err, kQuestion), 1) << Describe(r);
  EXPECT_NE(r.out.find("Interrupted:"), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an older copy");
}

TEST_F(CliRunTest, CopyThatDoesNotFitIsSkippedWithoutTrace) {
  const TmpfsMount mount(target, "size=256k");
  if (!mount.error().empty()) GTEST_SKIP() << mount.error();
  const Recording big = LongRecording();  // about 1.2 MB, the target holds 256 KiB
  const Recording small = NarrowRecording(0x23);
  WriteFile(source + "/big.mpg", big.source, RecordedAt());
  WriteFile(source + "/small.mpg", small.source, UtcTime(2009, 6, 28, 10, 0, 0));

  const CliResult r = Run({"--on-error=ignore", source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("20090627-093350.mpg with error code 28\n\nNo space left on device.\n"),
            std::string::npos)
      << Describe(r);

  // The copy that fits is made, whichever the two came first; of the other
  // nothing is left, its temporary file included.
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090628-100000.mpg"});
  EXPECT_TRUE(SameBytes(small.copy, ReadFile(target + "/20090628-100000.mpg")));
}

}  // namespace
}  // namespace vidmend::testing
