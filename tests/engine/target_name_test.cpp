/*
 * Checks how a copy's base name, its date folder and its full target path are derived from a
 * source name, its creation time and the copy options. MakeTargetName chooses between a dated name
 * built from calendar fields and a kept source name with the new extension. DateFolderName cuts
 * the first eight characters of a base name into one of four layouts. BuildTargetPath combines
 * both with the host's local time and folder creation. NamingHost records the host calls, and the
 * tests compare that record with Made, so the only calls naming may leave behind are folder
 * creations.
 */
#include "target_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_host.h"

namespace vidmend {
namespace {

// 27 June 2009, 09:33:50 local time: the recording of most cases below. The
// fake host reads counts as UTC, so this count gives that time.
constexpr CalendarTime kJune27{2009, 6, 27, 9, 33, 50};
// The same moment as kJune27, given as a count for the cases where the host converts it; kJune27
// feeds MakeTargetName, which takes fields directly.
constexpr std::int64_t kJune27Count = 1246095230;

// A host whose local time, like the C library's, has no fields for a negative
// count.
class NamingHost : public testing::FakeFileHost {
 public:
  using FakeFileHost::FakeFileHost;
  // A negative count yields no fields, which drives the path cases where naming falls back to the
  // source name; other counts go to the fake host unchanged.
  std::optional<CalendarTime> LocalTime(std::int64_t timeCreate) const override {
    if (timeCreate < 0) return std::nullopt;
    return FakeFileHost::LocalTime(timeCreate);
  }
};

// Naming asks the host for nothing but local time and folder creation.
std::vector<std::string> Made(const std::vector<std::string>& folders) {
  std::vector<std::string> calls;
  // One entry per expected folder, in order, worded as the fake host records a MakeDirectory call;
  // an empty list means no folder was made.
  for (const auto& folder : folders) calls.push_back("MakeDirectory " + folder);
  return calls;
}

// One MakeTargetName case: the source file name, the calendar fields if the time has any, the
// extension for the copy exactly as given (no dot added or stripped), and the expected base name.
struct NameCase {
  const char* source;
  std::optional<CalendarTime> created;
  const char* toExtension;
  const char* expected;
};

// Lets gtest name a failing parameter by its source and extension; a missing time is marked
// because it changes which rule applies.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.source << "\" + \"" << c.toExtension << '"'
      << (c.created ? "" : " (no time)");
}

class MakeTargetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MakeTargetNameTest, GivesBaseName) {
  const NameCase& c = GetParam();
  EXPECT_EQ(MakeTargetName(c.source, c.created, c.toExtension), c.expected);
}

// Traced rule: a name is kept when it is longer than 12 characters and its first two characters
// are ASCII digits. Its part from the last dot on is replaced with a dot and toExtension, and a
// kept name without a dot stays whole. So "123456789.mod" (13 characters) gives "123456789.mpg"
// and "12.34.5678.mod" gives "12.34.5678.mpg", while "12345678.mod" and "12abcdefghij" (12 each)
// take the dated form. An empty extension still leaves the dot.
INSTANTIATE_TEST_SUITE_P(
    DatedOrKept, MakeTargetNameTest,
    ::testing::Values(
        // Dated form.
        NameCase{"MOV001.MOD", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"MOV001.MOD", CalendarTime{2010, 1, 1, 0, 5, 9}, "MPG", "20100101-000509.MPG"},
        NameCase{"MOV001.MOD", kJune27, "", "20090627-093350."},
        NameCase{"MOV001.MOD", kJune27, ".mpg", "20090627-093350..mpg"},
        // Kept names: longer than 12 characters and two leading digits.
        NameCase{"20090627-093350.MPG", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"123456789.mod", kJune27, "mpg", "123456789.mpg"},
        NameCase{"12345678.mod", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"12abcdefghij", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"12abcdefghijk", kJune27, "mpg", "12abcdefghijk"},
        NameCase{"1Holiday_clip.mod", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"A123456789012.mod", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"12345678901234", kJune27, "mpg", "12345678901234"},
        NameCase{"24_Dec_party.mod", kJune27, "mpg", "24_Dec_party.mpg"},
        NameCase{"12345.7890123", kJune27, "mpg", "12345.mpg"},
        NameCase{"123456.890123", kJune27, "mpg", "123456.mpg"},
        NameCase{"12.34.5678.mod", kJune27, "mpg", "12.34.5678.mpg"},
        NameCase{"1234567890123.", kJune27, "mpg", "1234567890123.mpg"},
        NameCase{"123456789.mod", kJune27, "", "123456789."},
        // Only 0x30 to 0x39 are digits: the neighbours '/' and ':' and the
        // Latin-1 superscript two are not.
        NameCase{"/2345678901234.mod", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"1:345678901234.mod", kJune27, "mpg", "20090627-093350.mpg"},
        NameCase{"1\xB2" "345678901234.mod", kJune27, "mpg", "20090627-093350.mpg"}));

// MakeTargetName takes fields, not a count, so years on either side of 1970 and past 2038 format
// alike; a five-digit year widens the date part to nine characters, as in 123450627.
INSTANTIATE_TEST_SUITE_P(
    YearsBeyond32BitCounts, MakeTargetNameTest,
    ::testing::Values(
        NameCase{"MOV001.MOD", CalendarTime{1969, 12, 31, 23, 59, 59}, "mpg",
                 "19691231-235959.mpg"},
        NameCase{"MOV001.MOD", CalendarTime{1900, 3, 1, 12, 0, 0}, "mpg", "19000301-120000.mpg"},
        NameCase{"MOV001.MOD", CalendarTime{2038, 1, 19, 3, 14, 8}, "mpg",
                 "20380119-031408.mpg"},
        NameCase{"MOV001.MOD", CalendarTime{2040, 2, 29, 18, 7, 1}, "mpg", "20400229-180701.mpg"},
        NameCase{"MOV001.MOD", CalendarTime{12345, 6, 27, 9, 33, 50}, "mpg",
                 "123450627-093350.mpg"}));

// Without calendar fields the source name stands in for the dated form.
INSTANTIATE_TEST_SUITE_P(
    WithoutCalendarFields, MakeTargetNameTest,
    ::testing::Values(NameCase{"MOV001.MOD", std::nullopt, "mpg", "MOV001.mpg"},
                      NameCase{"MOV001.MOD", std::nullopt, "", "MOV001."},
                      NameCase{"a.b.MOD", std::nullopt, "mpg", "a.b.mpg"},
                      NameCase{"clip", std::nullopt, "mpg", "clip.mpg"},
                      NameCase{"clip.", std::nullopt, "mpg", "clip.mpg"},
                      // A name the kept-name rule takes over does not depend on the time.
                      NameCase{"123456789.mod", std::nullopt, "mpg", "123456789.mpg"},
                      NameCase{"24_Dec_party.mod", std::nullopt, "MPG", "24_Dec_party.MPG"},
                      NameCase{"12345678901234", std::nullopt, "mpg", "12345678901234"}));

// One DateFolderName case: the base name to cut, the layout number (1 to 4 are distinct layouts,
// any other value acts as 1) and the expected folder name.
struct FolderCase {
  const char* baseName;
  DateFolderFormat format;
  const char* expected;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << '"' << c.baseName << "\" in layout " << c.format;
}

class DateFolderNameTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DateFolderNameTest, CutsFirstEightCharacters) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(DateFolderName(c.baseName, c.format), c.expected);
}

// The first eight characters are read as YYYYMMDD positions whatever they hold: layout 1 gives
// YYYY-MM-DD, 2 gives DD-MM-YYYY, 3 gives MM-DD-YYYY and 4 leaves the eight unchanged. So
// "123456.mpg" gives "1234-56-.m" in layout 1, taking in part of the extension.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DateFolderNameTest,
    ::testing::Values(FolderCase{"20090627-093350.mpg", 1, "2009-06-27"},
                      FolderCase{"20090627-093350.mpg", 2, "27-06-2009"},
                      FolderCase{"20090627-093350.mpg", 3, "06-27-2009"},
                      FolderCase{"20090627-093350.mpg", 4, "20090627"},
                      FolderCase{"123456789.mpg", 1, "1234-56-78"},
                      FolderCase{"123456789.mpg", 2, "78-56-1234"},
                      FolderCase{"123456789.mpg", 3, "56-78-1234"},
                      FolderCase{"123456789.mpg", 4, "12345678"},
                      FolderCase{"12345678901234", 2, "78-56-1234"},
                      FolderCase{"24_Dec_party.mpg", 1, "24_D-ec-_p"},
                      FolderCase{"24_Dec_party.mpg", 2, "_p-ec-24_D"},
                      FolderCase{"24_Dec_party.mpg", 3, "ec-_p-24_D"},
                      FolderCase{"24_Dec_party.mpg", 4, "24_Dec_p"},
                      FolderCase{"123456.mpg", 1, "1234-56-.m"},
                      FolderCase{"123456.mpg", 2, ".m-56-1234"},
                      FolderCase{"123456.mpg", 3, "56-.m-1234"},
                      FolderCase{"123456.mpg", 4, "123456.m"}));

// Values outside 1 to 4, down to the int extremes, fall back to layout 1 instead of failing.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeCountsAsOne, DateFolderNameTest,
    ::testing::Values(FolderCase{"20090627-093350.mpg", 0, "2009-06-27"},
                      FolderCase{"20090627-093350.mpg", 5, "2009-06-27"},
                      FolderCase{"20090627-093350.mpg", -1, "2009-06-27"},
                      FolderCase{"20090627-093350.mpg", INT32_MIN, "2009-06-27"},
                      FolderCase{"20090627-093350.mpg", INT32_MAX, "2009-06-27"}));

// targetPath comes in ending with the separator. The host is asked to make the folder without a
// trailing separator, and targetPath then names the new folder with the separator appended, ready
// for a file name. Running both separators shows the folder path follows whichever one the host
// uses.
TEST(MakeDateFolderTest, MakesFolderWithoutSeparatorThenAppendsIt) {
  for (char separator : {'/', '\\'}) {
    SCOPED_TRACE(std::string("separator ") + separator);
    NamingHost files(separator);
    std::string targetPath = std::string("Video") + separator;
    MakeDateFolder(files, targetPath, "20090627-093350.mpg", kDateDayMonthYear);
    EXPECT_EQ(targetPath, std::string("Video") + separator + "27-06-2009" + separator);
    EXPECT_EQ(files.calls, Made({std::string("Video") + separator + "27-06-2009"}));
  }
}

// One BuildTargetPath case: the host separator, the target directory ending in it, the source
// name, the creation count if any, whether date folders are made and in which layout, then the
// expected base name, full path and single folder made.
struct PathCase {
  char separator;
  const char* toDirectory;
  const char* source;
  std::optional<std::int64_t> timeCreate;
  bool createSubDirs;
  DateFolderFormat format;
  const char* expectedBase;
  const char* expectedPath;
  const char* expectedFolder;  // nullptr: no folder is made
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.toDirectory << " + \"" << c.source << "\", folders "
      << (c.createSubDirs ? "on, layout " + std::to_string(c.format) : std::string("off"))
      << (c.timeCreate ? "" : ", no time");
}

class BuildTargetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(BuildTargetPathTest, NamesAndPlacesCopy) {
  const PathCase& c = GetParam();
  NamingHost files(c.separator);
  CopyOptions options;
  options.fromDirectory = std::string("card") + c.separator;
  options.toDirectory = c.toDirectory;
  options.fromExtension = "MOD";
  options.toExtension = "mpg";
  options.createSubDirs = c.createSubDirs;
  options.dateFormat = c.format;

  // The host turns timeCreate into fields; with no count or a negative one NamingHost gives none,
  // so the name falls back to the source name.
  TargetPath target = BuildTargetPath(files, options, FindEntry{c.source, c.timeCreate});

  EXPECT_EQ(target.baseName, c.expectedBase);
  EXPECT_EQ(target.path, c.expectedPath);
  std::vector<std::string> expectedFolders;
  if (c.expectedFolder) expectedFolders.push_back(c.expectedFolder);
  EXPECT_EQ(files.calls, Made(expectedFolders));
}

// With folders on, the folder comes from the recording day in the chosen layout, and layout 0 acts
// as 1. "12345.7890123" keeps its name but still goes under the recording day, since its first
// eight characters are no date.
INSTANTIATE_TEST_SUITE_P(
    BackslashHost, BuildTargetPathTest,
    ::testing::Values(
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, false, 1,
                 "20090627-093350.mpg", "E:\\Video\\20090627-093350.mpg", nullptr},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, true, 1, "20090627-093350.mpg",
                 "E:\\Video\\2009-06-27\\20090627-093350.mpg", "E:\\Video\\2009-06-27"},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, true, 2, "20090627-093350.mpg",
                 "E:\\Video\\27-06-2009\\20090627-093350.mpg", "E:\\Video\\27-06-2009"},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, true, 3, "20090627-093350.mpg",
                 "E:\\Video\\06-27-2009\\20090627-093350.mpg", "E:\\Video\\06-27-2009"},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, true, 4, "20090627-093350.mpg",
                 "E:\\Video\\20090627\\20090627-093350.mpg", "E:\\Video\\20090627"},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", kJune27Count, true, 0, "20090627-093350.mpg",
                 "E:\\Video\\2009-06-27\\20090627-093350.mpg", "E:\\Video\\2009-06-27"},
        PathCase{'\\', "E:\\Video\\", "12345.7890123", kJune27Count, true, 1, "12345.mpg",
                 "E:\\Video\\2009-06-27\\12345.mpg", "E:\\Video\\2009-06-27"},
        PathCase{'\\', "E:\\Video\\", "123456.890123", kJune27Count, true, 2, "123456.mpg",
                 "E:\\Video\\27-06-2009\\123456.mpg", "E:\\Video\\27-06-2009"}));

// The third case keeps "24_Dec_party.mpg" but files it under the recording day, not under the
// "_p-ec-24_D"-style folder that DateFolderName alone would cut from it.
INSTANTIATE_TEST_SUITE_P(
    SlashHost, BuildTargetPathTest,
    ::testing::Values(
        PathCase{'/', "/media/video/", "MOV001.MOD", kJune27Count, false, 3,
                 "20090627-093350.mpg", "/media/video/20090627-093350.mpg", nullptr},
        PathCase{'/', "/media/video/", "MOV001.MOD", kJune27Count, true, 3,
                 "20090627-093350.mpg", "/media/video/06-27-2009/20090627-093350.mpg",
                 "/media/video/06-27-2009"},
        PathCase{'/', "/media/video/", "24_Dec_party.mod", kJune27Count, true, 3,
                 "24_Dec_party.mpg", "/media/video/06-27-2009/24_Dec_party.mpg",
                 "/media/video/06-27-2009"}));

// A kept name's date folder: cut from the name where it begins with a date of
// the calendar, else made of the recording day; never of other characters.
INSTANTIATE_TEST_SUITE_P(
    KeptNames, BuildTargetPathTest,
    ::testing::Values(
        PathCase{'/', "/v/", "01 Urlaub Gardasee.mpg", kJune27Count, true, 1,
                 "01 Urlaub Gardasee.mpg", "/v/2009-06-27/01 Urlaub Gardasee.mpg",
                 "/v/2009-06-27"},
        PathCase{'/', "/v/", "12345678901234", kJune27Count, true, 4, "12345678901234",
                 "/v/20090627/12345678901234", "/v/20090627"},
        PathCase{'/', "/v/", "123456789.mod", kJune27Count, true, 2, "123456789.mpg",
                 "/v/27-06-2009/123456789.mpg", "/v/27-06-2009"},
        // The name's own date wins over the recording day.
        PathCase{'/', "/v/", "20090627-093350 extra.mod", std::int64_t{1262304000}, true, 2,
                 "20090627-093350 extra.mpg", "/v/27-06-2009/20090627-093350 extra.mpg",
                 "/v/27-06-2009"},
        PathCase{'/', "/v/", "20080229 leap day.mod", kJune27Count, true, 1,
                 "20080229 leap day.mpg", "/v/2008-02-29/20080229 leap day.mpg", "/v/2008-02-29"},
        // Month 13, 29 February of a common year, 31 June, year 999, a
        // separator inside the date: no date.
        PathCase{'/', "/v/", "20091301 trip.mod", kJune27Count, true, 1, "20091301 trip.mpg",
                 "/v/2009-06-27/20091301 trip.mpg", "/v/2009-06-27"},
        PathCase{'/', "/v/", "20090229 trip.mod", kJune27Count, true, 1, "20090229 trip.mpg",
                 "/v/2009-06-27/20090229 trip.mpg", "/v/2009-06-27"},
        PathCase{'/', "/v/", "20090631 trip.mod", kJune27Count, true, 1, "20090631 trip.mpg",
                 "/v/2009-06-27/20090631 trip.mpg", "/v/2009-06-27"},
        PathCase{'/', "/v/", "09990627 trip.mod", kJune27Count, true, 1, "09990627 trip.mpg",
                 "/v/2009-06-27/09990627 trip.mpg", "/v/2009-06-27"},
        PathCase{'/', "/v/", "2009-06-27 trip.mod", kJune27Count, true, 4, "2009-06-27 trip.mpg",
                 "/v/20090627/2009-06-27 trip.mpg", "/v/20090627"},
        PathCase{'/', "/v/", "12345.7890123", kJune27Count, true, 1, "12345.mpg",
                 "/v/2009-06-27/12345.mpg", "/v/2009-06-27"},
        // Without a time: only a name's own date makes a folder.
        PathCase{'/', "/v/", "01 Urlaub Gardasee.mpg", std::nullopt, true, 1,
                 "01 Urlaub Gardasee.mpg", "/v/01 Urlaub Gardasee.mpg", nullptr},
        PathCase{'/', "/v/", "20080229 leap day.mod", std::nullopt, true, 3,
                 "20080229 leap day.mpg", "/v/02-29-2008/20080229 leap day.mpg",
                 "/v/02-29-2008"}));

// A copy named after its source because its time has no calendar fields goes
// straight into the target folder: a date folder cut from its name would be
// no date at all.
INSTANTIATE_TEST_SUITE_P(
    TimeWithoutCalendarFields, BuildTargetPathTest,
    ::testing::Values(
        PathCase{'/', "/media/video/", "MOV001.MOD", std::nullopt, true, 1, "MOV001.mpg",
                 "/media/video/MOV001.mpg", nullptr},
        PathCase{'/', "/media/video/", "MOV001.MOD", std::int64_t{-1}, true, 1, "MOV001.mpg",
                 "/media/video/MOV001.mpg", nullptr},
        PathCase{'\\', "E:\\Video\\", "Holiday_in_June.MOD", std::int64_t{-1}, true, 2,
                 "Holiday_in_June.mpg", "E:\\Video\\Holiday_in_June.mpg", nullptr},
        PathCase{'\\', "E:\\Video\\", "MOV001.MOD", std::nullopt, false, 1, "MOV001.mpg",
                 "E:\\Video\\MOV001.mpg", nullptr},
        // Nor does a name that begins with a date although the kept-name
        // rule does not take it over.
        PathCase{'/', "/media/video/", "20090627.MOD", std::nullopt, true, 1,
                 "20090627.mpg", "/media/video/20090627.mpg", nullptr}));

// Nothing is remembered between files: each call asks the host to make its date folder again, even
// when it is the same one. A source 60 seconds later gets the next minute, 093450.
TEST(BuildTargetPathTest, MakesDateFolderAnewForEveryFile) {
  NamingHost files('/');
  CopyOptions options;
  options.toDirectory = "/media/video/";
  options.toExtension = "mpg";
  options.createSubDirs = true;
  options.dateFormat = kDateCompact;

  TargetPath first = BuildTargetPath(files, options, FindEntry{"MOV001.MOD", kJune27Count});
  TargetPath second =
      BuildTargetPath(files, options, FindEntry{"MOV002.MOD", kJune27Count + 60});

  EXPECT_EQ(first.path, "/media/video/20090627/20090627-093350.mpg");
  EXPECT_EQ(second.path, "/media/video/20090627/20090627-093450.mpg");
  EXPECT_EQ(files.calls, Made({"/media/video/20090627", "/media/video/20090627"}));
}

}  // namespace
}  // namespace vidmend
