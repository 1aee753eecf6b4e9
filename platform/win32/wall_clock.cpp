#include "wall_clock.h"

#include <windows.h>

namespace vidmend {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t SecondsFromTicks(FileTimeTicks ticks) {
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
}

std::optional<std::int64_t> WallClockSecondsFromUtcTicks(FileTimeTicks utc) {
  if (utc == 0) return std::nullopt;
  FILETIME utcTime;
  utcTime.dwLowDateTime = static_cast<DWORD>(utc);
  utcTime.dwHighDateTime = static_cast<DWORD>(utc >> 32);
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utcTime, &local)) return std::nullopt;
  const FileTimeTicks localTicks =
      (static_cast<FileTimeTicks>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return SecondsFromTicks(localTicks);
}

CalendarTime CalendarFromWallClockSeconds(std::int64_t seconds) {
  const std::int64_t days = FloorDiv(seconds, 86'400);
  const std::int64_t secondOfDay = seconds - days * 86'400;

  // Days to civil date in the proleptic Gregorian calendar, counting in eras
  // of 400 years from 0000-03-01 (H. Hinnant's algorithm).
  const std::int64_t z = days + 719'468;
  const std::int64_t era = FloorDiv(z, 146'097);
  const std::int64_t dayOfEra = z - era * 146'097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);

  CalendarTime calendar;
  calendar.year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  calendar.month = month;
  calendar.day = day;
  calendar.hour = static_cast<int>(secondOfDay / 3600);
  calendar.minute = static_cast<int>(secondOfDay % 3600 / 60);
  calendar.second = static_cast<int>(secondOfDay % 60);
  return calendar;
}

}  // namespace vidmend
