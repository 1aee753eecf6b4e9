/*
 * Converts between a signed 64-bit count of seconds since 1970 and proleptic Gregorian calendar
 * fields, using 400-year eras of 146097 days that start on 1 March. It also gives month lengths
 * and a fixed text form. CalendarFromSeconds and SecondsFromCalendar mirror each other step by
 * step, and both use FloorDiv so that negative counts fall into earlier eras.
 */
#include "calendar_time.h"

#include <cstdio>

namespace vidmend {
namespace {

// Division rounding toward negative infinity: FloorDiv(-1, 400) is -1, where plain division gives
// 0; b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

CalendarTime CalendarFromSeconds(std::int64_t seconds) {
  // Taken apart without multiplying back, which would overflow near the
  // smallest count.
  std::int64_t days = seconds / 86400;
  std::int64_t secondOfDay = seconds % 86400;
  // A C++ remainder keeps the dividend's sign: -1 second gives days 0 and secondOfDay -1, so one
  // day is borrowed, giving 23:59:59 of day -1.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }

  // Days since 1970-01-01 to a proleptic Gregorian date, counted in 400-year
  // eras that begin on 1 March so that the leap day ends each year.
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // The subtractions remove the leap days before dayOfEra, so the result stays 0-399; the era's
  // last day, 146096, still yields 399 rather than 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March, 0-11: dayOfYear 0 gives 0, and 306 (1 January) gives 10.
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int month =
      static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);

  CalendarTime t;
  // January and February belong to the era year that began the March before, hence the added year.
  t.year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  t.month = month;
  t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  return t;
}

std::int64_t SecondsFromCalendar(const CalendarTime& time) {
  // Days since 1970-01-01 of a proleptic Gregorian date, by the same eras.
  const std::int64_t year = time.year - (time.month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t monthFromMarch = time.month > 2 ? time.month - 3 : time.month + 9;
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + time.day - 1;
  // yearOfEra lies in 0-399, so the 400-year leap term would always be zero and is left out.
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // kDays is indexed by month - 1, so month must be 1-12.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string CalendarText(const CalendarTime& time) {
  // Room for the widest valid output: a 20-character year plus the fixed 15 characters; %04lld
  // pads year 5 to 0005.
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(time.year), time.month, time.day, time.hour, time.minute,
                time.second);
  return text;
}

}  // namespace vidmend
