#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

#include "creation_time.h"
#include "posix_file_host.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [] { return std::int64_t{0}; }, [] { return 0; }};
}

class CreationTimeTest : public ::testing::Test {
 protected:
  std::int64_t ReadBack(const std::string& path) {
    const FileHandle source = host_.OpenSource(path);
    EXPECT_NE(source, kInvalidHandle);
    FileTime time{-7};
    EXPECT_TRUE(host_.GetCreationTime(source, time));
    host_.CloseFile(source);
    return time.value;
  }

  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

// A copy's time, set after its commit as the copy pass does, reads back unchanged:
// with nanoseconds, and before 1970, where splitting a negative count goes wrong
// first. (A time later than the copy's own birth reads back as that birth: the
// earlier of the two counts.)
TEST_F(CreationTimeTest, CopyReadsBackTheTimeItWasGiven) {
  const std::int64_t values[] = {
      1246095230'123456789,  // 2009-06-27 09:33:50.123456789
      1246095230'000000000,
      -1,                    // the last nanosecond of 1969
      -1500000000'500000000,
      1700000000'000000001,  // 2023-11-14
  };
  for (const std::int64_t value : values) {
    SCOPED_TRACE(value);
    const std::string path = folder_ / "copy.mpg";
    const FileHandle target = host_.CreateTarget(path, true);
    ASSERT_NE(target, kInvalidHandle);
    ASSERT_TRUE(host_.Write(target, "x", 1));
    ASSERT_TRUE(host_.CommitTarget(target));
    ASSERT_EQ(host_.SetCreationTime(target, FileTime{value}), TimeSetResult::Set);
    host_.CloseFile(target);
    EXPECT_EQ(ReadBack(path), value);
  }
}

TEST_F(CreationTimeTest, SetBeforeCommitHoldsToo) {
  const std::string path = folder_ / "copy.mpg";
  const FileHandle target = host_.CreateTarget(path, false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_EQ(host_.SetCreationTime(target, FileTime{1246095230'000000000}), TimeSetResult::Set);
  ASSERT_TRUE(host_.CommitTarget(target));
  host_.CloseFile(target);
  EXPECT_EQ(ReadBack(path), 1246095230'000000000);
}

TEST_F(CreationTimeTest, IsTheEarlierOfBirthAndModification) {
  const std::string path = folder_ / "a.mpg";
  testing::WriteFile(path, "x");
  CreationStat stat;
  ASSERT_TRUE(StatCreation(AT_FDCWD, path.c_str(), 0, stat));
  const std::int64_t now = std::time(nullptr);

  // Modified long before its birth: the modification time counts.
  struct timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  EXPECT_EQ(ReadBack(path), 1000000000'000000005);

  // Modified a day after its birth: the birth time counts, where reported.
  struct timespec future[2] = {{0, UTIME_OMIT}, {now + 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), future, 0), 0);
  struct statx sx {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx), 0);
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    EXPECT_LE(ReadBack(path), (now + 1) * 1000000000);
    EXPECT_EQ(ReadBack(path),
              std::int64_t{sx.stx_btime.tv_sec} * 1000000000 + sx.stx_btime.tv_nsec);
  } else {
    EXPECT_EQ(ReadBack(path), (now + 86400) * 1000000000);
  }
}

TEST_F(CreationTimeTest, ClosedHandleHasNoTime) {
  FileTime time;
  EXPECT_FALSE(host_.GetCreationTime(kInvalidHandle, time));
  EXPECT_EQ(host_.SetCreationTime(kInvalidHandle, time), TimeSetResult::Failed);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(EBADF));
}

}  // namespace
}  // namespace vidmend
