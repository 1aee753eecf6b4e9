/*
 * Checks the camera clock reader against exiftool, mediainfo and ffprobe, using recordings that
 * helpers build in a scratch folder. Each case builds one recording and reads its clock as a copy
 * pass would: at most a bounded prefix, fed in 64 KiB pieces. The reader's text is then compared
 * with each tool's output after that output is reshaped into the same form. A second test makes
 * TOD recordings at both packet sizes and checks that the reader finds MPEG-2 video and no clock,
 * and that the packet size it finds is the one written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/camera_clock.h"
#include "hd_recordings.h"
#include "media_tools.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// Strips only trailing line ends, so tool output "x\r\n" compares as "x", while leading spaces
// stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// What one read gathers: the clock or the problem, the coding detected, and whether the reader
// stopped before the end of the prefix.
struct Reading {
  CameraClock clock;
  VideoCoding coding = VideoCoding::Unknown;
  bool done = false;
};

// The clock as a copy pass reads it: at most the bounded prefix, in pieces.
Reading ReadClock(const std::string& path) {
  const Bytes bytes = ReadBytes(path);
  // A file shorter than kClockPrefixBytes is read whole; min keeps first() within the span.
  const std::span<const std::uint8_t> prefix =
      std::span(bytes).first(std::min(bytes.size(), kClockPrefixBytes));
  constexpr std::size_t kPiece = 64 * 1024;
  CameraClockReader reader;
  Reading r;
  // Feeding stops as soon as Feed reports done. A 150 KiB prefix with no early stop goes in pieces
  // of 64, 64 and 22 KiB.
  for (std::size_t at = 0; at < prefix.size() && !r.done; at += kPiece) {
    r.done = reader.Feed(prefix.subspan(at, std::min(kPiece, prefix.size() - at)));
  }
  r.clock = reader.Result();
  r.coding = reader.Coding();
  return r;
}

// "2009:06:27 09:33:50-05:30 DST", as exiftool writes the first clock.
std::string AsExiftool(const CameraClock& c) {
  // Holds the 19 characters of "YYYY:MM:DD hh:mm:ss" plus the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d",
                static_cast<int>(c.wallClock.year), c.wallClock.month, c.wallClock.day,
                c.wallClock.hour, c.wallClock.minute, c.wallClock.second);
  if (!c.zone) return text;
  std::string zone = ZoneText(*c.zone);
  // ZoneText ends in " daylight saving" when that applies, and exiftool writes " DST" there
  // instead. Zone text is appended with no space, matching "09:33:50-05:30".
  const std::size_t dst = zone.find(" daylight saving");
  if (dst != std::string::npos) zone.replace(dst, std::string::npos, " DST");
  return text + zone;
}

// "2009-06-27 09:33:50-05:30", as mediainfo writes it ("UTC" for zone 0,
// daylight saving not told).
std::string AsMediainfo(const CameraClock& c) {
  std::string text = CalendarText(c.wallClock);
  // Needs a zone; this is called only for cases with mediainfoReads set, and each of those has
  // one. substr(0, 6) keeps "+hh:mm" and drops the daylight saving words, so zone 0 reads
  // "2010-01-01 00:00:00 UTC".
  const std::string zone = ZoneText(*c.zone).substr(0, 6);
  return text + (zone == "+00:00" ? " UTC" : zone);
}

// With no newline, find gives npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) { return Trimmed(text.substr(0, text.find('\n'))); }

struct Case {
  const char* name;
  ClockFields clock;
  AvchdOptions options;
  // The reader's expected text, with a space before the zone; it is empty for the case with no
  // clock.
  const char* ours;
  bool mediainfoReads;  // it reads only the first picture's clock, and none without a zone
};

// exiftool and mediainfo read the clock of ffmpeg-made AVCHD recordings as
// the reader does, where they can read it at all.
TEST(CameraClockAgainstTools, ReadsTheSameTimeAsExiftoolAndMediainfo) {
  AvchdOptions at188;
  at188.packetSize = 188;
  AvchdOptions fourthPicture;
  fourthPicture.firstClockPicture = 3;
  AvchdOptions noClock;
  noClock.clock = false;
  const Case cases[] = {
      {"192-byte packets", ClockFields(), {}, "2009-06-27 09:33:50 +09:00", true},
      {"188-byte packets, west, half an hour, daylight saving",
       Clock(0x67, 0x15, 0x07, 0x04, 0x18, 0x30, 0x00), at188,
       "2015-07-04 18:30:00 -03:30 daylight saving", true},
      {"midnight in zone 0", Clock(0x00, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00), {},
       "2010-01-01 00:00:00 +00:00", true},
      {"no zone", Clock(0xFF, 0x11, 0x03, 0x05, 0x07, 0x09, 0x11), at188,
       "2011-03-05 07:09:11", false},
      {"from the fourth picture on", ClockFields(), fourthPicture, "2009-06-27 09:33:50 +09:00",
       false},
      {"no clock", ClockFields(), noClock, "", false},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "00000.MTS";
    MakeAvchdRecording(path, c.clock, c.options);
    const Reading r = ReadClock(path);
    EXPECT_EQ(r.coding, VideoCoding::H264);
    // The reader stops early only when it finds a clock; without one it looks through the whole
    // prefix.
    EXPECT_EQ(r.done, c.options.clock);
    const std::string exiftool =
        FirstLine(Output("exiftool -ee -s3 -H264:DateTimeOriginal " + Quoted(path)));
    const std::string mediainfo =
        Trimmed(Output("mediainfo --Inform='General;%Recorded_Date%' " + Quoted(path)));
    if (!c.options.clock) {
      // The expected count is the file's full size, so the search must have covered every byte of
      // the recording.
      EXPECT_EQ(r.clock.problem, "no camera clock in the first " +
                                     std::to_string(ReadBytes(path).size()) + " bytes");
      EXPECT_EQ(exiftool, "");
      EXPECT_EQ(mediainfo, "");
      continue;
    }
    // A failure here ends the whole test, not just this case.
    ASSERT_TRUE(r.clock.valid) << r.clock.problem;
    const std::string ours =
        CalendarText(r.clock.wallClock) + (r.clock.zone ? " " + ZoneText(*r.clock.zone) : "");
    EXPECT_EQ(ours, c.ours);
    // exiftool's text is compared in full only when the reader found a zone.
    if (r.clock.zone) {
      EXPECT_EQ(exiftool, AsExiftool(r.clock));
    } else {
      // exiftool reads the byte 0xFF as a zone of its own.
      EXPECT_EQ(exiftool.substr(0, 19), AsExiftool(r.clock));
    }
    EXPECT_EQ(mediainfo, c.mediainfoReads ? AsMediainfo(r.clock) : "");

    // The clock's units change no picture: ffmpeg decodes them all.
    EXPECT_EQ(FirstLine(Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                               "stream=codec_name,nb_read_frames -of csv=p=0 " +
                               Quoted(path))),
              "h264," + std::to_string(c.options.pictures));
  }
}

TEST(CameraClockAgainstTools, TodRecordingsHoldMpeg2VideoAndNoClock) {
  ScratchFolder folder;
  // The reader and FindPacketLayout must both handle 188- and 192-byte packets.
  for (std::size_t packetSize : {188, 192}) {
    SCOPED_TRACE(packetSize);
    const std::string path = folder / "MOV001.TOD";
    MakeTodRecording(path, packetSize);
    const Reading r = ReadClock(path);
    // MPEG-2 video is enough for a verdict, so the reader stops without a clock.
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.coding, VideoCoding::Mpeg2);
    EXPECT_FALSE(r.clock.valid);
    EXPECT_EQ(r.clock.problem, "MPEG-2 video holds no camera clock");
    EXPECT_EQ(FirstLine(Output("ffprobe -v error -select_streams v:0 -show_entries "
                               "stream=codec_name -of default=nw=1:nk=1 " + Quoted(path))),
              "mpeg2video");
    const Bytes bytes = ReadBytes(path);
    // The layout is searched over the whole file, apart from the clock reader.
    const std::optional<PacketLayout> layout = FindPacketLayout(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->packetSize, packetSize);
  }
}

}  // namespace
}  // namespace vidmend
