/*
 * Tests three parts of choosing a recording's time: picking between a camera sidecar and the
 * file's own time, turning calendar fields back into seconds, and mapping a wall-clock reading to
 * a UTC moment through a zone's offset function. The choice test feeds ChooseRecordingTime a
 * sidecar pointer (valid, invalid or null) and an optional file time. It checks the chosen time,
 * whether it came from the sidecar, and the note. The other two tests check round trips and
 * moments around a change of offset.
 */
#include "recording_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "calendar_time.h"

namespace vidmend {
namespace {

constexpr std::int64_t kCamera = 1246095230;  // 2009-06-27 09:33:50

// Any case that uses this sidecar must report kCamera's time whenever the sidecar wins.
MovieSidecar ValidSidecar() {
  MovieSidecar sidecar;
  sidecar.valid = true;
  sidecar.time = CalendarFromSeconds(kCamera);
  return sidecar;
}

// The time is printed as plain text, so each case can write its expectation as a string, with
// "none" meaning no time was chosen.
std::string Text(const std::optional<CalendarTime>& t) {
  if (!t) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(t->year), t->month, t->day, t->hour, t->minute, t->second);
  return text;
}

TEST(RecordingTime, TakesTheCameraClockAndSaysWhenTheFileDisagreesBeyondAZoneOffset) {
  MovieSidecar invalid;
  // Only a problem text is set; the expected notes quote it after "MOV001.MOI ignored: ", using
  // the name passed to ChooseRecordingTime.
  invalid.problem = "size field 512, file 300 bytes";
  const MovieSidecar valid = ValidSidecar();
  enum class Side { None, Valid, Invalid };
  struct Case {
    TimeFrom mode;
    Side sidecar;
    std::optional<std::int64_t> fileOffset;  // seconds from the camera's time; none: unknown
    const char* time;
    bool fromSidecar;
    const char* note;
  };
  // These are minute, hour and day in seconds, used to place the file time relative to the
  // camera's.
  constexpr std::int64_t m = 60, h = 3600, d = 86400;
  const char* camera = "2009-06-27 09:33:50";
  // With a valid sidecar in Auto mode, no note is given for offsets of 0, 2 h, -1 h + 2 min or 24
  // h. A note appears for 2 h + 2 min + 1 s, -5 min, 25 h and 3 d, and it names the difference in
  // its largest whole unit, rounded down: 25 h reads "1 day". Sidecar mode with no usable sidecar
  // and no file time chooses nothing. File mode ignores even a valid sidecar.
  const Case cases[] = {
      {TimeFrom::Auto, Side::Valid, 0, camera, true, ""},
      {TimeFrom::Auto, Side::Valid, 3 * d, camera, true,
       "time from MOV001.MOI; file time differs by 3 days"},
      {TimeFrom::Auto, Side::Valid, 2 * h, camera, true, ""},             // a time zone
      {TimeFrom::Auto, Side::Valid, -h + 2 * m, camera, true, ""},        // and slack
      {TimeFrom::Auto, Side::Valid, 2 * h + 2 * m + 1, camera, true,
       "time from MOV001.MOI; file time differs by 2 hours"},
      {TimeFrom::Auto, Side::Valid, -5 * m, camera, true,
       "time from MOV001.MOI; file time differs by 5 minutes"},
      {TimeFrom::Auto, Side::Valid, 24 * h, camera, true, ""},
      {TimeFrom::Auto, Side::Valid, 25 * h, camera, true,
       "time from MOV001.MOI; file time differs by 1 day"},
      {TimeFrom::Auto, Side::Valid, std::nullopt, camera, true, ""},
      {TimeFrom::Auto, Side::Invalid, 3 * d, "2009-06-30 09:33:50", false,
       "MOV001.MOI ignored: size field 512, file 300 bytes"},
      {TimeFrom::Auto, Side::None, 3 * d, "2009-06-30 09:33:50", false, ""},
      {TimeFrom::Sidecar, Side::Valid, 0, camera, true, ""},
      {TimeFrom::Sidecar, Side::None, 0, camera, false, "no sidecar: time from the file"},
      {TimeFrom::Sidecar, Side::Invalid, std::nullopt, "none", false,
       "MOV001.MOI ignored: size field 512, file 300 bytes"},
      {TimeFrom::Sidecar, Side::Invalid, 3 * d, "2009-06-30 09:33:50", false,
       "MOV001.MOI ignored: size field 512, file 300 bytes; time from the file"},
      {TimeFrom::File, Side::Valid, 3 * d, "2009-06-30 09:33:50", false, ""},
      {TimeFrom::File, Side::Valid, std::nullopt, "none", false, ""},
  };
  for (const Case& c : cases) {
    // A null pointer stands for a card with no sidecar beside the recording.
    const MovieSidecar* sidecar = c.sidecar == Side::Valid     ? &valid
                                  : c.sidecar == Side::Invalid ? &invalid
                                                               : nullptr;
    std::optional<CalendarTime> fileTime;
    // An absent offset leaves fileTime empty, so the file's own time counts as unknown.
    if (c.fileOffset) fileTime = CalendarFromSeconds(kCamera + *c.fileOffset);
    const RecordingTime chosen = ChooseRecordingTime(c.mode, "MOV001.MOI", sidecar, nullptr, fileTime);
    // Case has no name, so the trace prints the mode and sidecar as enum numbers, then the offset.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " +
                 std::to_string(static_cast<int>(c.sidecar)) + " " +
                 (c.fileOffset ? std::to_string(*c.fileOffset) : "unknown"));
    EXPECT_EQ(Text(chosen.time), c.time);
    EXPECT_EQ(chosen.fromSidecar, c.fromSidecar);
    EXPECT_EQ(chosen.note, c.note);
  }
}

TEST(RecordingTime, CalendarFieldsCountBackToTheirSeconds) {
  // Each count, including 0 and -1, must come back unchanged after going to calendar fields and
  // back.
  for (std::int64_t seconds : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{951782400},
                               std::int64_t{951868799}, kCamera, std::int64_t{4102444799},
                               std::int64_t{-2208988800}, std::int64_t{631152000}}) {
    EXPECT_EQ(SecondsFromCalendar(CalendarFromSeconds(seconds)), seconds);
  }
}

// A zone one hour east that goes to two hours at change and back to one
// hour at back (both UTC moments).
TEST(RecordingTime, WallClockMeetsItsMomentAcrossAChangeOfRules) {
  // Both change and back are UTC moments; offsetAt gives 7200 inside [change, back) and 3600
  // outside it.
  constexpr std::int64_t change = 1000000, back = 2000000;
  const OffsetAtMoment offsetAt = [&](std::int64_t utc) -> std::int64_t {
    return utc >= change && utc < back ? 7200 : 3600;
  };
  // The skipped-hour reading change+5400 has no true moment, so it is mapped with the earlier
  // offset of 3600, giving change+1800. The repeated reading back+5400 could be back-1800 at
  // offset 7200 or back+1800 at offset 3600, and the earlier of the two is expected.
  const struct {
    const char* label;
    std::int64_t wallClock;
    std::int64_t moment;
  } cases[] = {
      {"before the change", change + 3600 - 1, change - 1},
      {"after the change", change + 7200, change},
      {"the skipped hour, at the offset before it", change + 3600 + 1800, change + 1800},
      {"the hour read twice: its first moment", back + 3600 + 1800, back - 1800},
      {"after the clocks went back", back + 3600 + 3600, back + 3600},
      {"far from any change", 5000000, 5000000 - 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MomentOfWallClock(c.wallClock, offsetAt), c.moment);
  }
  // The largest reading comes back as it is rather than shifted by any offset.
  EXPECT_EQ(MomentOfWallClock(INT64_MAX, offsetAt), INT64_MAX);
}

}  // namespace
}  // namespace vidmend
