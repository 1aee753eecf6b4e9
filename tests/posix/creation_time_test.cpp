#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <tuple>

#include <gtest/gtest.h>

#include "creation_time.h"
#include "mounted_folder.h"
#include "posix_file_host.h"
#include "scratch_folder.h"

namespace vidmend {

bool operator==(const FileTime& a, const FileTime& b) {
  return std::tie(a.value, a.nanoseconds) == std::tie(b.value, b.nanoseconds);
}
std::ostream& operator<<(std::ostream& out, const FileTime& time) {
  return out << time.value << "s+" << time.nanoseconds << "ns";
}

namespace {

TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }};
}

constexpr std::int64_t kSecondsPerYear = 31'556'952;  // on average

class CreationTimeTest : public ::testing::Test {
 protected:
  FileTime ReadBack(const std::string& path) {
    const FileHandle source = host_.OpenSource(path);
    EXPECT_NE(source, kInvalidHandle);
    FileTime time{-7, 7};
    EXPECT_TRUE(host_.GetCreationTime(source, time));
    host_.CloseFile(source);
    return time;
  }

  // Makes a copy at path and gives it time before its commit, as a pass does.
  TimeSetResult CopyWithTime(const std::string& path, const FileTime& time) {
    const FileHandle target = host_.CreateTarget(path, true);
    EXPECT_NE(target, kInvalidHandle);
    EXPECT_TRUE(host_.Write(target, "x", 1));
    const TimeSetResult result = host_.SetCreationTime(target, time);
    EXPECT_TRUE(host_.CommitTarget(target));
    host_.CloseFile(target);
    return result;
  }

  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

// A copy's time reads back unchanged: with nanoseconds, and before 1970, where
// splitting a negative count goes wrong first. (A time later than the copy's
// own birth reads back as that birth: the earlier of the two counts.)
TEST_F(CreationTimeTest, CopyReadsBackTheTimeItWasGiven) {
  const FileTime times[] = {
      {1246095230, 123456789},  // 2009-06-27 09:33:50.123456789
      {1246095230, 0},
      {-1, 999999999},  // the last nanosecond of 1969
      {-1500000000, 500000000},
      {1700000000, 1},  // 2023-11-14
  };
  for (const FileTime& time : times) {
    SCOPED_TRACE(::testing::PrintToString(time));
    EXPECT_EQ(CopyWithTime(folder_ / "copy.mpg", time), TimeSetResult::Set);
    EXPECT_EQ(ReadBack(folder_ / "copy.mpg"), time);
  }
}

TEST_F(CreationTimeTest, SetAfterCommitHoldsToo) {
  const std::string path = folder_ / "copy.mpg";
  const FileHandle target = host_.CreateTarget(path, false);
  ASSERT_NE(target, kInvalidHandle);
  ASSERT_TRUE(host_.CommitTarget(target));
  ASSERT_EQ(host_.SetCreationTime(target, FileTime{1246095230}), TimeSetResult::Set);
  host_.CloseFile(target);
  EXPECT_EQ(ReadBack(path), (FileTime{1246095230}));
}

// Years far outside what a nanosecond count can hold are carried over exactly
// where the file system stores them (tmpfs stores any). A time after the
// copy's birth reads back as the birth, so the stored time is looked at.
TEST_F(CreationTimeTest, FarYearsCarryOverWhereStorable) {
  testing::MountedFolder tmpfs(1024);
  if (!tmpfs.Mounted()) GTEST_SKIP() << tmpfs.Reason();
  const FileTime times[] = {
      {-62'135'596'800 - 1000 * kSecondsPerYear, 5},  // about year -999
      {-11'644'473'600, 0},                           // 1601-01-01
      {-3'000'000'000, 1},                            // 1874, before ext4's 1901
      {253'402'300'799, 999999999},                   // 9999-12-31 23:59:59
      {1'000'000 * kSecondsPerYear, 42},              // far beyond 2262
  };
  for (const FileTime& time : times) {
    SCOPED_TRACE(::testing::PrintToString(time));
    EXPECT_EQ(CopyWithTime(tmpfs / "copy.mpg", time), TimeSetResult::Set);
    struct stat st {};
    ASSERT_EQ(stat((tmpfs / "copy.mpg").c_str(), &st), 0);
    EXPECT_EQ((FileTime{st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)}),
              time);
  }
}

// A file system that clamps a time it cannot hold (ext4 with small inodes
// holds 1901 to 2038) gives no copy a changed recording time: the copy keeps a
// time of its own.
TEST_F(CreationTimeTest, ClampedTimeIsNotStorableAndLeavesTheCopysOwnTime) {
  testing::MountedFolder ext4({"mkfs.ext4", "-q", "-I", "128"}, 8);
  if (!ext4.Mounted()) GTEST_SKIP() << ext4.Reason();
  const std::string path = ext4 / "copy.mpg";
  // Small inodes hold no nanoseconds: a time stored to the second is set.
  EXPECT_EQ(CopyWithTime(path, FileTime{1246095230, 500}), TimeSetResult::Set);
  EXPECT_EQ(ReadBack(path), (FileTime{1246095230, 0}));

  const FileTime unstorable[] = {
      {-3'000'000'000, 0},    // 1874
      {4'102'444'800, 0},     // 2100
      {INT64_MIN, 0},         // the very first second
      {INT64_MAX, 999999999}, // the very last
  };
  for (const FileTime& time : unstorable) {
    SCOPED_TRACE(::testing::PrintToString(time));
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(CopyWithTime(path, time), TimeSetResult::NotStorable);
    const FileTime kept = ReadBack(path);
    EXPECT_GE(kept.value, before - 1);
    EXPECT_LE(kept.value, std::time(nullptr) + 1);
  }
}

// exFAT holds 1980 to 2107, in steps of up to two seconds.
TEST_F(CreationTimeTest, CardKeepsTimesInItsRangeAndRefusesOthers) {
  testing::MountedFolder card({"mkfs.exfat"}, 8, "mount.exfat-fuse");
  if (!card.Mounted()) GTEST_SKIP() << card.Reason();
  const std::string path = card / "copy.mpg";
  EXPECT_EQ(CopyWithTime(path, FileTime{1246095231, 123456789}), TimeSetResult::Set);
  const FileTime stored = ReadBack(path);
  EXPECT_GE(stored.value, 1246095229);
  EXPECT_LE(stored.value, 1246095231);
  EXPECT_EQ(CopyWithTime(path, FileTime{0}), TimeSetResult::NotStorable);  // 1970
  EXPECT_GT(ReadBack(path).value, 1'700'000'000);
}

// A FAT card holds 1980-01-01 to 2107-12-31 in local time; a day's margin on
// each side keeps any time zone's local time inside.
TEST(CardRangeTest, FirstAndLastStorableSeconds) {
  struct Case {
    std::int64_t seconds;
    bool storable;
  };
  for (const Case& c : {Case{315'619'199, false},    // 1980-01-01 23:59:59
                        Case{315'619'200, true},     // 1980-01-02 00:00:00
                        Case{4'354'646'399, true},   // 2107-12-29 23:59:59
                        Case{4'354'646'400, false},  // 2107-12-30 00:00:00
                        Case{INT64_MIN, false}, Case{INT64_MAX, false}}) {
    EXPECT_EQ(CardCanHold(StatTime{c.seconds, 0}), c.storable) << c.seconds;
  }
}

TEST_F(CreationTimeTest, IsTheEarlierOfBirthAndModification) {
  const std::string path = folder_ / "a.mpg";
  testing::WriteFile(path, "x");
  const std::int64_t now = std::time(nullptr);

  // Modified long before its birth: the modification time counts.
  struct timespec past[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  EXPECT_EQ(ReadBack(path), (FileTime{1000000000, 5}));

  // Modified a day after its birth: the birth time counts, where reported.
  struct timespec future[2] = {{0, UTIME_OMIT}, {now + 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), future, 0), 0);
  struct statx sx {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx), 0);
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    EXPECT_LE(ReadBack(path).value, now + 1);
    EXPECT_EQ(ReadBack(path), (FileTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec}));
  } else {
    EXPECT_EQ(ReadBack(path), (FileTime{now + 86400, 0}));
  }
}

TEST_F(CreationTimeTest, ClosedHandleOrBadTimeIsRefused) {
  FileTime time;
  EXPECT_FALSE(host_.GetCreationTime(kInvalidHandle, time));
  EXPECT_EQ(host_.SetCreationTime(kInvalidHandle, time), TimeSetResult::Failed);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(EBADF));

  const FileHandle target = host_.CreateTarget(folder_ / "copy.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  EXPECT_EQ(host_.SetCreationTime(target, FileTime{0, 1'000'000'000}), TimeSetResult::Failed);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(EINVAL));
  host_.CloseFile(target);
}

}  // namespace
}  // namespace vidmend
