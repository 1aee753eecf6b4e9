/*
 * Tests the conversions between second counts, FILETIME ticks and calendar fields.
 * CalendarFromSeconds splits a count of seconds since 1970 into UTC fields.
 * WallClockSecondsFromUtcTicks and UtcTicksFromWallClockSeconds move between a file's tick count
 * and local wall-clock seconds through an offset function. That function comes either from the
 * machine's current zone (LocalZoneOffsets) or from ZoneOffsetAt on a hand-built
 * DYNAMIC_TIME_ZONE_INFORMATION, so the seasonal cases give the same results on any machine.
 */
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

// Cases span negative counts, leap-year rules and dates far from 1970; e.g. 1'246'095'230 is 14422
// whole days plus 34430 seconds, and 34430 seconds is 09:33:50.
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

// Checks only that the fields stay in their ranges at the two extremes of int64; the year and the
// minute are left unchecked.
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
  // A zero tick count is taken as no stored time, so no value is returned.
  EXPECT_FALSE(WallClockSecondsFromUtcTicks(0, false, LocalZoneOffsets()).has_value());
}

TEST(WallClockSecondsFromUtcTicks, ShiftsACardsStampByTheCurrentOffsetOnly) {
  // Midwinter and midsummer shift by the same amount: the offset in force now,
  // never the daylight saving of the moment itself, as Windows made the count.
  const FileTimeTicks winter = (11'644'473'600ULL + 1'231'761'600ULL) * 10'000'000ULL;  // 2009-01-12
  const FileTimeTicks summer = (11'644'473'600ULL + 1'246'095'230ULL) * 10'000'000ULL;  // 2009-06-27
  const auto winterWall = WallClockSecondsFromUtcTicks(winter, true, LocalZoneOffsets());
  const auto summerWall = WallClockSecondsFromUtcTicks(summer, true, LocalZoneOffsets());
  ASSERT_TRUE(winterWall && summerWall);
  // Both stamps gain the same offset, so subtracting each one's own UTC count must leave equal
  // numbers, whatever zone the machine is in.
  EXPECT_EQ(*winterWall - 1'231'761'600, *summerWall - 1'246'095'230);
  // SecondsFromTicks undoes the tick arithmetic above and gives back the count since 1970.
  EXPECT_EQ(SecondsFromTicks(summer), 1'246'095'230);
}

TEST(KeepsLocalStamps, TellsCardFileSystemsByName) {
  // The match ignores case, as EXFAT shows; an empty name is not a card file system.
  for (const char* name : {"FAT", "FAT32", "FAT16", "exFAT", "EXFAT"}) EXPECT_TRUE(KeepsLocalStamps(name)) << name;
  for (const char* name : {"NTFS", "ReFS", "", "UDF"}) EXPECT_FALSE(KeepsLocalStamps(name)) << name;
}

// A zone with its standard bias and, where it has one, the change to summer
// time and back (month, week of the month (5: the last), hour), on Sundays.
DYNAMIC_TIME_ZONE_INFORMATION Zone(LONG bias, WORD summerMonth, WORD summerWeek, WORD summerHour,
                                   WORD winterMonth, WORD winterWeek, WORD winterHour) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  zone.Bias = bias;
  // A zero summer month builds a zone without daylight saving: both dates stay zeroed and
  // DaylightBias stays 0.
  if (summerMonth != 0) {
    zone.DaylightBias = -60;
    // SYSTEMTIME fields in order are year, month, day of week and day, then hour: year 0 marks a
    // rule that recurs each year, day of week 0 is Sunday, and the day field holds the week
    // number.
    zone.DaylightDate = {0, summerMonth, 0, summerWeek, summerHour, 0, 0, 0};
    zone.StandardDate = {0, winterMonth, 0, winterWeek, winterHour, 0, 0, 0};
  }
  return zone;
}

// Season-proof times on a volume that keeps UTC: the wall clock by the zone's
// rules on the recording's date, and back to the same moment.
TEST(WallClockSecondsFromUtcTicks, ReadsUtcStampsByTheRulesOfTheirDate) {
  // Bias is the number of minutes added to local time to reach UTC, so -60 is UTC+1. Berlin moves
  // forward on the last Sunday of March at 2:00 and back on the last Sunday of October at 3:00.
  const DYNAMIC_TIME_ZONE_INFORMATION berlin = Zone(-60, 3, 5, 2, 10, 5, 3);
  const DYNAMIC_TIME_ZONE_INFORMATION newYork = Zone(300, 3, 2, 2, 11, 1, 2);
  // In the southern hemisphere summer time runs from October to April, so it spans the turn of the
  // year.
  const DYNAMIC_TIME_ZONE_INFORMATION sydney = Zone(-600, 10, 1, 2, 4, 1, 3);
  // A half-hour bias with no summer time: 07:33:50 UTC reads as 13:03:50.
  const DYNAMIC_TIME_ZONE_INFORMATION kolkata = Zone(-330, 0, 0, 0, 0, 0, 0);
  const struct {
    const char* label;
    const DYNAMIC_TIME_ZONE_INFORMATION& zone;
    std::int64_t recordedUtc;
    const char* wallClock;
  } cases[] = {
      {"Berlin summer", berlin, 1246088030, "2009-06-27 09:33:50"},
      {"Berlin winter", berlin, 1261899230, "2009-12-27 08:33:50"},
      {"Berlin, before the change", berlin, 1238288399, "2009-03-29 01:59:59"},
      {"Berlin, after the change", berlin, 1238288400, "2009-03-29 03:00:00"},
      {"Berlin, after the clocks went back", berlin, 1256439600, "2009-10-25 04:00:00"},
      {"New York summer", newYork, 1246723200, "2009-07-04 12:00:00"},
      {"New York winter", newYork, 1232038800, "2009-01-15 12:00:00"},
      {"Sydney summer", sydney, 1231981200, "2009-01-15 12:00:00"},
      {"Sydney winter", sydney, 1247623200, "2009-07-15 12:00:00"},
      {"Kolkata", kolkata, 1246088030, "2009-06-27 13:03:50"},
  };
  // The two change cases straddle the gap: 1238288399 is 00:59:59 UTC, shown as 01:59:59 at UTC+1,
  // and one second later 01:00:00 UTC shows as 03:00:00 at UTC+2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const OffsetAtMoment offsetAt = [&](std::int64_t utc) { return ZoneOffsetAt(c.zone, utc); };
    const FileTimeTicks ticks =
        static_cast<FileTimeTicks>(c.recordedUtc + 11'644'473'600LL) * 10'000'000ULL;
    const auto wallClock = WallClockSecondsFromUtcTicks(ticks, false, offsetAt);
    ASSERT_TRUE(wallClock);
    EXPECT_EQ(CalendarText(CalendarFromSeconds(*wallClock)), c.wallClock);
    // Converting the wall clock back must give exactly the original ticks, so the round trip holds
    // even on the days when the offset changes.
    EXPECT_EQ(UtcTicksFromWallClockSeconds(*wallClock, offsetAt), ticks);
  }
}


}  // namespace
}  // namespace vidmend
