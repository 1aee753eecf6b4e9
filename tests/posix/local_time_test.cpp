#include <gtest/gtest.h>

#include "posix_file_host.h"

namespace vidmend {
namespace {

struct CivilCase {
  std::int64_t seconds;
  CalendarTime fields;
};

// Wall-clock seconds go to calendar fields with 64-bit arithmetic: before 1970,
// across the 32-bit end of 2038 and the unsigned end of 2106, and on the leap
// days of the 400-year rule.
TEST(LocalTimeTest, GivesTheCalendarFieldsOfAnyCount) {
  const CivilCase cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {1246095230, {2009, 6, 27, 9, 33, 50}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {-2203891200, {1900, 3, 1, 0, 0, 0}},
      {-11670912001, {1600, 2, 29, 23, 59, 59}},
      {-62135596800, {1, 1, 1, 0, 0, 0}},
      {951825600, {2000, 2, 29, 12, 0, 0}},
      {2147483648, {2038, 1, 19, 3, 14, 8}},
      {4294967296, {2106, 2, 7, 6, 28, 16}},
      {253402300799, {9999, 12, 31, 23, 59, 59}},
  };
  const PosixFileHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto fields = host.LocalTime(c.seconds);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->year, c.fields.year);
    EXPECT_EQ(fields->month, c.fields.month);
    EXPECT_EQ(fields->day, c.fields.day);
    EXPECT_EQ(fields->hour, c.fields.hour);
    EXPECT_EQ(fields->minute, c.fields.minute);
    EXPECT_EQ(fields->second, c.fields.second);
  }
}

}  // namespace
}  // namespace vidmend
