// From a file's creation time to the wall-clock seconds that name its copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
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
  long statfsType;
  int sysTzMinutesWest;
  std::int64_t nowOffset;
  std::optional<std::int64_t> expected;  // empty: the file system keeps UTC
};

TEST(LocalStampOffsetTest, CardsKeepTheirFixedOffsetOthersKeepUtc) {
  const OffsetCase cases[] = {
      {"vfat tz=UTC", "vfat", "rw,tz=UTC,errors=remount-ro", 0, -120, 3600, 0},
      {"vfat time_offset=-60", "vfat", "rw,time_offset=-60", 0, -120, 3600, -3600},
      {"vfat time_offset=120 beats sys_tz", "vfat", "rw,time_offset=120", 0, 60, 0, 7200},
      {"vfat default east", "vfat", "rw,codepage=437", 0, -60, 7200, 3600},
      {"vfat default west", "vfat", "rw", 0, 300, 0, -18000},
      {"msdos default", "msdos", "rw", 0, -120, 0, 7200},
      {"vfat unreadable offset", "vfat", "rw,time_offset=x1", 0, -60, 0, 3600},
      {"exfat default", "exfat", "rw,iocharset=utf8", 0, -60, 7200, 0},
      {"exfat time_offset", "exfat", "rw,time_offset=-300", 0, -60, 7200, -18000},
      {"fuseblk offset now", "fuseblk", "rw", 0, -60, -14400, -14400},
      {"ext4 keeps UTC", "ext4", "rw,time_offset=60", 0x4d44, -60, 7200, std::nullopt},
      {"no mount, statfs vfat", nullptr, "", 0x4d44, -60, 0, 3600},
      {"no mount, statfs exfat", nullptr, "", 0x2011BAB0, -60, 7200, 0},
      {"no mount, statfs fuse", nullptr, "", 0x65735546, -60, 7200, 7200},
      {"no mount, statfs ext4", nullptr, "", 0xEF53, -60, 19800, std::nullopt},
      {"no mount, statfs failed", nullptr, "", 0, -60, 19800, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MountEntry mount;
    if (c.fsType != nullptr) {
      mount.fsType = c.fsType;
      mount.superOptions = c.superOptions;
    }
    EXPECT_EQ(LocalStampOffset(c.fsType ? &mount : nullptr, c.statfsType, c.sysTzMinutesWest,
                               c.nowOffset),
              c.expected);
  }
}

// Sets TZ for the life of the object; the zone it found comes back after.
class ZoneSetting {
 public:
  explicit ZoneSetting(const char* zone) {
    const char* saved = getenv("TZ");
    if (saved) saved_ = saved;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneSetting() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// The machine's own source of offsets follows the time zone, even one changed
// while the program runs, and its rules on each date.
TEST(TimeZoneSourcesTest, OffsetFollowsTheTimeZoneAndItsDate) {
  const TimeZoneSources system = TimeZoneSources::System();
  {
    ZoneSetting zone("UTC-2");
    EXPECT_EQ(system.NowOffsetSeconds(), 7200);
  }
  {
    ZoneSetting zone("<-0330>3:30");
    EXPECT_EQ(system.NowOffsetSeconds(), -12600);
  }
  ZoneSetting zone("Europe/Berlin");
  EXPECT_EQ(system.offsetAt(1246088030), 7200);  // 2009-06-27
  EXPECT_EQ(system.offsetAt(1261899230), 3600);  // 2009-12-27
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
                                       [=](std::int64_t) { return nowOffset; },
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

TEST_F(SearchTimeTest, AddsTheCardsOffsetOrTheZonesToTheCreationTime) {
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
                                     [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }});
  EXPECT_EQ(SearchedFields(host), "2009-06-27 09:33:50");
}

// A copy dated after a sidecar's wall-clock fields reads back as those fields
// by the search of a later pass, in every season.
TEST_F(SearchTimeTest, WallClockFieldsGivenToAFileReadBackAlike) {
  for (const std::int64_t nowOffset : {std::int64_t{0}, std::int64_t{3600}, std::int64_t{-18000}}) {
    SCOPED_TRACE(nowOffset);
    PosixFileHost host(TimeZoneSources{[this] { return Line("ext4", "rw"); },
                                       [=](std::int64_t) { return nowOffset; },
                                       [] { return 0; }});
    FileTime time;
    ASSERT_TRUE(host.FileTimeOfWallClock(CalendarTime{2009, 6, 27, 9, 33, 50}, time));
    const struct timespec times[2] = {{time.value, 0}, {time.value, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "MOV001.MPG").c_str(), times, 0), 0);
    EXPECT_EQ(SearchedFields(host), "2009-06-27 09:33:50");
  }
}

// Season-proof times: a recording's name is its wall clock, and the copy's
// file time the moment that wall clock denotes by the zone's rules on its
// date, whether the source keeps UTC stamps (a disk of earlier copies) or the
// camera's local ones (a card), and whichever season the import is made in.
TEST_F(SearchTimeTest, NameAndFileTimeAgreeInEveryZoneAndSeason) {
  struct Case {
    const char* zone;
    std::int64_t recordedUtc;
    const char* wallClock;
  };
  const Case cases[] = {
      {"Europe/Berlin", 1246088030, "2009-06-27 09:33:50"},  // summer time
      {"Europe/Berlin", 1261899230, "2009-12-27 08:33:50"},  // winter time
      {"Europe/Berlin", 1238288399, "2009-03-29 01:59:59"},  // the last second before the change
      {"Europe/Berlin", 1238288400, "2009-03-29 03:00:00"},  // the first after it
      {"Europe/Berlin", 1256428800, "2009-10-25 02:00:00"},  // an hour read twice: its first
      {"Europe/Berlin", 1256439600, "2009-10-25 04:00:00"},  // after the clocks went back
      {"America/New_York", 1246723200, "2009-07-04 12:00:00"},
      {"America/New_York", 1232038800, "2009-01-15 12:00:00"},
      {"Australia/Sydney", 1231981200, "2009-01-15 12:00:00"},  // southern summer
      {"Australia/Sydney", 1247623200, "2009-07-15 12:00:00"},
      {"Asia/Kolkata", 1246088030, "2009-06-27 13:03:50"},  // no daylight saving
      {"UTC", 1246088030, "2009-06-27 07:33:50"},
  };
  const std::int64_t importedIn[] = {1768478400 /* 2026-01-15 */, 1784116800 /* 2026-07-15 */};
  const std::string file = folder_ / "MOV001.MPG";
  for (const Case& c : cases) {
    ZoneSetting zone(c.zone);
    const CalendarTime fields = CalendarFromSeconds(
        c.recordedUtc + TimeZoneSources::System().offsetAt(c.recordedUtc));
    ASSERT_EQ(CalendarText(fields), c.wallClock) << c.zone;
    for (const std::int64_t now : importedIn) {
      // The disk keeps the moment itself; the card the camera's fields, less
      // the one offset its mount takes from them.
      const std::int64_t cardOffset = 60 * 60;
      const struct {
        const char* label;
        std::string mount;
        std::int64_t stamp;
      } sources[] = {
          {"disk", Line("ext4", "rw"), c.recordedUtc},
          {"card", Line("vfat", "rw,time_offset=60"), SecondsFromCalendar(fields) - cardOffset},
      };
      for (const auto& source : sources) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.wallClock + " " + source.label +
                     " imported at " + std::to_string(now));
        TimeZoneSources zoneSources = TimeZoneSources::System();
        zoneSources.mountTable = [&] { return source.mount; };
        zoneSources.nowSeconds = [=] { return now; };
        PosixFileHost host(zoneSources);
        const struct timespec times[2] = {{source.stamp, 0}, {source.stamp, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

        EXPECT_EQ(SearchedFields(host), c.wallClock);
        const FileHandle opened = host.OpenSource(file);
        ASSERT_NE(opened, kInvalidHandle);
        FileTime carried;
        EXPECT_TRUE(host.GetCreationTime(opened, carried));
        host.CloseFile(opened);
        EXPECT_EQ(carried.value, c.recordedUtc);
        FileTime ofName;
        ASSERT_TRUE(host.FileTimeOfWallClock(fields, ofName));
        EXPECT_EQ(ofName.value, c.recordedUtc);
      }
    }
  }
}

TEST_F(SearchTimeTest, EntryWithoutTimeHasNone) {
  ASSERT_EQ(symlink("nowhere", (folder_ / "broken.mpg").c_str()), 0);
  PosixFileHost host(TimeZoneSources{[] { return std::string(); },
                                     [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }});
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
