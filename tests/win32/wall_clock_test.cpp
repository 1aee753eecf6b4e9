#include "wall_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "calendar_time.h"

namespace vidmend {
namespace {

struct CalendarCase {
  std::int64_t seconds;
  CalendarTime expected;
};

class CalendarFromWallClockSecondsTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarFromWallClockSecondsTest, GivesTheUtcFieldsOfTheCount) {
  const CalendarCase& c = GetParam();
  const CalendarTime got = CalendarFromSeconds(c.seconds);
  EXPECT_EQ(got.year, c.expected.year);
  EXPECT_EQ(got.month, c.expected.month);
  EXPECT_EQ(got.day, c.expected.day);
  EXPECT_EQ(got.hour, c.expected.hour);
  EXPECT_EQ(got.minute, c.expected.minute);
  EXPECT_EQ(got.second, c.expected.second);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, CalendarFromWallClockSecondsTest,
    ::testing::Values(
        CalendarCase{0, {1970, 1, 1, 0, 0, 0}},
        CalendarCase{1'246'095'230, {2009, 6, 27, 9, 33, 50}},
        CalendarCase{-1, {1969, 12, 31, 23, 59, 59}},
        CalendarCase{951'782'400, {2000, 2, 29, 0, 0, 0}},        // leap day of a 400-year
        CalendarCase{4'107'542'400, {2100, 3, 1, 0, 0, 0}},       // 2100 has no Feb 29
        CalendarCase{2'147'483'648, {2038, 1, 19, 3, 14, 8}},     // past 32-bit time_t
        CalendarCase{253'402'300'799, {9999, 12, 31, 23, 59, 59}},
        CalendarCase{-11'644'473'600, {1601, 1, 1, 0, 0, 0}}));   // FILETIME's epoch

TEST(CalendarFromWallClockSeconds, StaysInRangeAtTheLimitsOfTheCount) {
  for (std::int64_t seconds : {std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()}) {
    const CalendarTime got = CalendarFromSeconds(seconds);
    EXPECT_GE(got.month, 1);
    EXPECT_LE(got.month, 12);
    EXPECT_GE(got.day, 1);
    EXPECT_LE(got.day, 31);
    EXPECT_GE(got.hour, 0);
    EXPECT_LE(got.hour, 23);
    EXPECT_GE(got.second, 0);
  }
}

TEST(WallClockSecondsFromUtcTicks, HasNoTimeWhereTheFileSystemKeepsNone) {
  EXPECT_FALSE(WallClockSecondsFromUtcTicks(0).has_value());
}

TEST(WallClockSecondsFromUtcTicks, ShiftsByTheCurrentOffsetOnly) {
  // Midwinter and midsummer shift by the same amount: the offset in force now,
  // never the daylight saving of the moment itself.
  const FileTimeTicks winter = (11'644'473'600ULL + 1'231'761'600ULL) * 10'000'000ULL;  // 2009-01-12
  const FileTimeTicks summer = (11'644'473'600ULL + 1'246'095'230ULL) * 10'000'000ULL;  // 2009-06-27
  const auto winterWall = WallClockSecondsFromUtcTicks(winter);
  const auto summerWall = WallClockSecondsFromUtcTicks(summer);
  ASSERT_TRUE(winterWall && summerWall);
  EXPECT_EQ(*winterWall - 1'231'761'600, *summerWall - 1'246'095'230);
  EXPECT_EQ(SecondsFromTicks(summer), 1'246'095'230);
}

}  // namespace
}  // namespace vidmend
