// Calendar fields of a 64-bit count of seconds, without the limits of time_t.
#pragma once

#include <cstdint>
#include <string>

namespace vidmend {

// Broken-down local wall-clock time; month 1-12, day 1-31.
struct CalendarTime {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The years a camera's clock is believed in.
inline constexpr int kFirstCameraYear = 1990;
inline constexpr int kLastCameraYear = 2099;

// 28 to 31, by the proleptic Gregorian calendar; month 1-12.
int DaysInMonth(std::int64_t year, int month);

// The UTC calendar fields of seconds since 1970-01-01 00:00:00; negative counts
// are the times before it. Valid for every count whose year fits in 64 bits.
CalendarTime CalendarFromSeconds(std::int64_t seconds);

// "2009-06-27 09:33:50".
std::string CalendarText(const CalendarTime& time);

// The inverse of CalendarFromSeconds for the fields of a real date and time.
std::int64_t SecondsFromCalendar(const CalendarTime& time);

}  // namespace vidmend
