// Copies that cannot finish: the program killed mid-copy, and a target that
// fills up. No file may ever bear a copy's name without all of its bytes.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

// A guard against a stuck child, far beyond what any step needs.
constexpr auto kHangLimit = std::chrono::seconds(60);


TEST_F(CliRunTest, KilledMidCopyLeavesNoFileUnderTheCopysName) {
  GTEST_SKIP() << "a pipe is no longer copied; to be driven by another slow source";
  // The source is a pipe: the program copies what has been written into it and
  // then waits for more, while the test decides when to kill it.
  const std::string pipePath = source + "/a.mpg";
  ASSERT_EQ(::mkfifo(pipePath.c_str(), 0644), 0) << std::strerror(errno);
  const struct timespec times[2] = {{RecordedAt(), 0}, {RecordedAt(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, pipePath.c_str(), times, 0), 0);
  // Held open for writing from the start, so the program's reads wait for data
  // instead of finding the end of the file.
  const int feed = ::open(pipePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(feed, 0) << std::strerror(errno);

  CliProcess child({"--on-error=abort", source, target}, scratch.path(), CliInput::DevNull);

  // Feed it 4 MiB of recording, more than one chunk of the copy, and wait until
  // it has taken all of it in and its copy has been started.
  std::string data;
  while (data.size() < 4u << 20) data += LongRecording().source;
  std::size_t fed = 0;
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  bool stillCopying = true;
  for (;;) {
    if (fed < data.size()) {
      const ssize_t n = ::write(feed, data.data() + fed, data.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
    }
    int unread = 0;
    ::ioctl(feed, FIONREAD, &unread);
    if (fed == data.size() && unread == 0 && !TreeOf(target).empty()) break;
    if (!child.Running() || std::chrono::steady_clock::now() > deadline) {
      stillCopying = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  child.Kill(SIGKILL);
  ::close(feed);
  const CliResult r = child.Result();
  ASSERT_TRUE(stillCopying) << "the copy from the pipe did not get under way (fed " << fed
                            << " bytes)\n" << Describe(r);
  ASSERT_EQ(r.signal, SIGKILL) << Describe(r);

  // A temporary dot-file may be left; nothing under a name of a copy.
  EXPECT_EQ(VisibleTreeOf(target), std::vector<std::string>{});
  EXPECT_FALSE(Exists(target + "/20090627-093350.mpg"));
}

// A small file system mounted as the target; needs root.
class FullDiskTest : public CliRunTest {
 protected:
  void SetUp() override {
    CliRunTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_ && ::umount(target.c_str()) != 0) ::umount2(target.c_str(), MNT_DETACH);
  }

 private:
  bool mounted_ = false;
};

TEST_F(FullDiskTest, CopyThatDoesNotFitIsSkippedWithoutTrace) {
  const Recording big = LongRecording();  // about 1.2 MB, the target holds 256 KiB
  const Recording small = NarrowRecording(0x23);
  WriteFile(source + "/big.mpg", big.source, RecordedAt());
  WriteFile(source + "/small.mpg", small.source, UtcTime(2009, 6, 28, 10, 0, 0));

  const CliResult r = Run({"--on-error=ignore", source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("20090627-093350.mpg"), std::string::npos) << Describe(r);

  // The copy that fits is made, whichever the two came first; of the other
  // nothing is left, its temporary file included.
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090628-100000.mpg"});
  EXPECT_TRUE(SameBytes(small.copy, ReadFile(target + "/20090628-100000.mpg")));
}

}  // namespace
}  // namespace vidmend::testing
