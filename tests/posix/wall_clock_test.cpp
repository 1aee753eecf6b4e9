// From a file's creation time to the wall-clock seconds that name its copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "calendar_time.h"
#include "mount_table.h"
#include "posix_file_host.h"
#include "scratch_folder.h"
#include "wall_clock_offset.h"

namespace vidmend {
namespace {

constexpr char kMountInfo[] =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n"
    "80 27 8:17 / /media/my\\040card rw,nosuid master:3 shared:7 - vfat /dev/sdb1 "
    "rw,fmask=0022,dmask=0022,codepage=437,iocharset=utf8,time_offset=-60\n"
    "garbage line\n"
    "81 27 8:33 / /mnt/x rw - exfat\n"  // too few fields
    "82 27 8:49 / /media/exfat rw - exfat /dev/sdd1 rw,iocharset=utf8";

TEST(MountTableTest, ReadsDeviceTypeAndSuperOptions) {
  const auto mounts = ParseMountInfo(kMountInfo);
  ASSERT_EQ(mounts.size(), 4u);

  const MountEntry* card = FindMount(mounts, 8, 17);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->fsType, "vfat");
  EXPECT_EQ(card->superOptions,
            "rw,fmask=0022,dmask=0022,codepage=437,iocharset=utf8,time_offset=-60");

  const MountEntry* root = FindMount(mounts, 254, 1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->fsType, "ext4");

  const MountEntry* lastLine = FindMount(mounts, 8, 49);
  ASSERT_NE(lastLine, nullptr);
  EXPECT_EQ(lastLine->superOptions, "rw,iocharset=utf8");

  EXPECT_EQ(FindMount(mounts, 8, 33), nullptr);
  EXPECT_EQ(FindMount(mounts, 17, 8), nullptr);
}

struct OffsetCase {
  const char* label;
  const char* fsType;  // null: no mount known
  const char* superOptions;
  int sysTzMinutesWest;
  std::int64_t nowOffset;
  std::int64_t expected;
};

TEST(WallClockOffsetTest, FatMountsUseTheirFixedOffsetOthersTheCurrentOne) {
  const OffsetCase cases[] = {
      {"vfat tz=UTC", "vfat", "rw,tz=UTC,errors=remount-ro", -120, 3600, 0},
      {"vfat time_offset=-60", "vfat", "rw,time_offset=-60", -120, 3600, -3600},
      {"vfat time_offset=120 beats sys_tz", "vfat", "rw,time_offset=120", 60, 0, 7200},
      {"vfat default east", "vfat", "rw,codepage=437", -60, 7200, 3600},
      {"vfat default west", "vfat", "rw", 300, 0, -18000},
      {"msdos default", "msdos", "rw", -120, 0, 7200},
      {"vfat unreadable offset", "vfat", "rw,time_offset=x1", -60, 0, 3600},
      {"exfat default", "exfat", "rw,iocharset=utf8", -60, 7200, 0},
      {"exfat time_offset", "exfat", "rw,time_offset=-300", -60, 7200, -18000},
      {"ext4 current offset", "ext4", "rw,time_offset=60", -60, 7200, 7200},
      {"fuseblk current offset", "fuseblk", "rw", -60, -14400, -14400},
      {"no mount current offset", nullptr, "", -60, 19800, 19800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MountEntry mount;
    if (c.fsType != nullptr) {
      mount.fsType = c.fsType;
      mount.superOptions = c.superOptions;
    }
    EXPECT_EQ(WallClockOffset(c.fsType ? &mount : nullptr, c.sysTzMinutesWest, c.nowOffset),
              c.expected);
  }
}

// The machine's own source of the current offset follows the time zone, even
// one changed while the program runs.
TEST(TimeZoneSourcesTest, CurrentOffsetFollowsTheTimeZone) {
  const char* saved = getenv("TZ");
  const std::string oldZone = saved ? saved : "";
  const auto offsetNow = TimeZoneSources::System().nowOffsetSeconds;
  setenv("TZ", "UTC-2", 1);
  EXPECT_EQ(offsetNow(), 7200);
  setenv("TZ", "<-0330>3:30", 1);
  EXPECT_EQ(offsetNow(), -12600);
  if (saved) {
    setenv("TZ", oldZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The search itself: a recording whose creation time is 2009-06-27 07:33:50 UTC,
// on a folder that the injected mount table calls by its real device numbers.
class SearchTimeTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kCreatedUtc = 1246088030;  // 2009-06-27 07:33:50

  void SetUp() override {
    const std::string file = folder_ / "MOV001.MPG";
    testing::WriteFile(file, "x");
    const struct timespec times[2] = {{kCreatedUtc, 0}, {kCreatedUtc, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct stat st {};
    ASSERT_EQ(stat(folder_.path().c_str(), &st), 0);
    device_ = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  }

  std::optional<std::int64_t> TimeCreate(const std::string& mountInfo, int sysTz,
                                         std::int64_t nowOffset) {
    PosixFileHost host(TimeZoneSources{[=] { return mountInfo; },
                                       [=] { return nowOffset; },
                                       [=] { return sysTz; }});
    FindEntry entry;
    const SearchHandle search = host.FindFirst(folder_ / "*.mpg", entry);
    EXPECT_NE(search, kInvalidHandle);
    if (search == kInvalidHandle) return std::nullopt;
    host.FindClose(search);
    return entry.timeCreate;
  }

  // The wall-clock fields that a search through host names the recording
  // after, as "2009-06-27 09:33:50", or why there are none.
  std::string SearchedFields(PosixFileHost& host) {
    FindEntry entry;
    const SearchHandle search = host.FindFirst(folder_ / "*.mpg", entry);
    if (search == kInvalidHandle) return "no entry";
    host.FindClose(search);
    if (!entry.timeCreate) return "no time";
    const auto fields = host.LocalTime(*entry.timeCreate);
    return fields ? CalendarText(*fields) : "no fields";
  }

  std::string Line(const std::string& fsType, const std::string& options) const {
    return "36 35 " + device_ + " / /media/card rw - " + fsType + " /dev/sdb1 " + options;
  }

  testing::ScratchFolder folder_;
  std::string device_;
};

TEST_F(SearchTimeTest, AddsTheMountOrCurrentOffsetToTheCreationTime) {
  struct Case {
    const char* label;
    std::string mountInfo;
    int sysTz;
    std::int64_t nowOffset;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"card written at UTC+2", Line("vfat", "rw,time_offset=120"), 0, -3600,
       kCreatedUtc + 7200},
      {"card under sys_tz", Line("vfat", "rw,codepage=437"), -60, -3600, kCreatedUtc + 3600},
      {"card with tz=UTC", Line("vfat", "rw,tz=UTC"), -60, 3600, kCreatedUtc},
      {"exfat card", Line("exfat", "rw"), -60, 3600, kCreatedUtc},
      {"disk in summer", Line("ext4", "rw"), -60, 7200, kCreatedUtc + 7200},
      {"mount unknown", "", -60, 3600, kCreatedUtc + 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TimeCreate(c.mountInfo, c.sysTz, c.nowOffset), c.expected);
  }
}

TEST_F(SearchTimeTest, NameShowsTheCardsWallClock) {
  PosixFileHost host(TimeZoneSources{[this] { return Line("vfat", "rw,time_offset=120"); },
                                     [] { return std::int64_t{0}; }, [] { return 0; }});
  EXPECT_EQ(SearchedFields(host), "2009-06-27 09:33:50");
}

// A copy dated after a sidecar's wall-clock fields reads back as those fields
// by the search of a later pass, in every season.
TEST_F(SearchTimeTest, WallClockFieldsGivenToAFileReadBackAlike) {
  for (const std::int64_t nowOffset : {std::int64_t{0}, std::int64_t{3600}, std::int64_t{-18000}}) {
    SCOPED_TRACE(nowOffset);
    PosixFileHost host(TimeZoneSources{[this] { return Line("ext4", "rw"); },
                                       [=] { return nowOffset; }, [] { return 0; }});
    FileTime time;
    ASSERT_TRUE(host.FileTimeOfWallClock(CalendarTime{2009, 6, 27, 9, 33, 50}, time));
    const struct timespec times[2] = {{time.value, 0}, {time.value, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "MOV001.MPG").c_str(), times, 0), 0);
    EXPECT_EQ(SearchedFields(host), "2009-06-27 09:33:50");
  }
}

TEST_F(SearchTimeTest, EntryWithoutTimeHasNone) {
  ASSERT_EQ(symlink("nowhere", (folder_ / "broken.mpg").c_str()), 0);
  PosixFileHost host(TimeZoneSources{[] { return std::string(); },
                                     [] { return std::int64_t{0}; }, [] { return 0; }});
  FindEntry entry;
  SearchHandle search = host.FindFirst(folder_ / "*.mpg", entry);
  ASSERT_NE(search, kInvalidHandle);
  std::map<std::string, std::optional<std::int64_t>> times;
  do {
    times[entry.name] = entry.timeCreate;
  } while (host.FindNext(search, entry));
  host.FindClose(search);

  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times["broken.mpg"], std::nullopt);
  EXPECT_EQ(times["MOV001.MPG"], kCreatedUtc);
}

}  // namespace
}  // namespace vidmend
