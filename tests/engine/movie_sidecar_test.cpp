/*
 * Tests of the camcorder sidecar reader. Each sidecar is built from its fields with SidecarBytes
 * and parsed by ParseMovieSidecar, which is given the bytes and the file's size separately. The
 * tests check the camera time to the second, the duration, aspect, TV system and audio codec, and
 * the exact problem text for each refusal. The last two tests read through fake hosts, one with
 * injected read errors and one with short reads and failing calls, and check that every handle is
 * closed afterwards.
 */
#include "sidecar_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "fake_recording_files.h"
#include "movie_sidecar_bytes.h"

namespace vidmend {
namespace {

using testing::SidecarBytes;
using testing::SidecarFields;

// The buffer's own length serves as the file's size, so the size checks compare the size field
// with the bytes actually built.
MovieSidecar Parse(const std::vector<std::uint8_t>& bytes) {
  return ParseMovieSidecar(bytes, bytes.size());
}

// The seconds are printed with no fraction, so a time of 52'999 ms shows as 52.
std::string TimeOf(const MovieSidecar& s) {
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(s.time.year), s.time.month, s.time.day, s.time.hour,
                s.time.minute, s.time.second);
  return text;
}

// The video format byte is read by nibble: a high 4 is NTSC and 5 is PAL, a low 0 or 1 is 4:3 and
// 4 or 5 is 16:9, and anything else is Unknown. Audio code 0x00C1 is AC-3 and 0x4001 is MPEG
// audio. Milliseconds are cut rather than rounded, so 52'999 gives second 52.
TEST(MovieSidecar, ReadsTheCameraTimeToTheSecondAndTheRecordingFacts) {
  struct Case {
    const char* name;
    SidecarFields fields;
    const char* time;
    DisplayAspect aspect;
    TvSystem tv;
    AudioCodec audio;
  };
  // Each case starts from the default fields and changes only what it names, so the rest still
  // reads 2009-06-27 09:33:50, PAL, 16:9, AC-3.
  const auto with = [](auto change) {
    SidecarFields f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"pal 16:9 ac3", {}, "2009-06-27 09:33:50", DisplayAspect::SixteenByNine, TvSystem::Pal,
       AudioCodec::Ac3},
      {"ntsc 4:3 mpeg audio, milliseconds dropped",
       with([](SidecarFields& f) { f.videoFormat = 0x40; f.audioCodec = 0x4001;
                                   f.milliseconds = 52'999; }),
       "2009-06-27 09:33:52", DisplayAspect::FourByThree, TvSystem::Ntsc, AudioCodec::MpegAudio},
      {"aspect nibble 1 is 4:3", with([](SidecarFields& f) { f.videoFormat = 0x51; }),
       "2009-06-27 09:33:50", DisplayAspect::FourByThree, TvSystem::Pal, AudioCodec::Ac3},
      {"aspect nibble 5 is 16:9", with([](SidecarFields& f) { f.videoFormat = 0x45; }),
       "2009-06-27 09:33:50", DisplayAspect::SixteenByNine, TvSystem::Ntsc, AudioCodec::Ac3},
      {"other nibbles and codes unknown",
       with([](SidecarFields& f) { f.videoFormat = 0x62; f.audioCodec = 0x0001; }),
       "2009-06-27 09:33:50", DisplayAspect::Unknown, TvSystem::Unknown, AudioCodec::Unknown},
      {"first second of the range",
       with([](SidecarFields& f) { f.year = 1990; f.month = 1; f.day = 1; f.hour = 0;
                                   f.minute = 0; f.milliseconds = 0; }),
       "1990-01-01 00:00:00", DisplayAspect::SixteenByNine, TvSystem::Pal, AudioCodec::Ac3},
      {"last second of the range",
       with([](SidecarFields& f) { f.year = 2099; f.month = 12; f.day = 31; f.hour = 23;
                                   f.minute = 59; f.milliseconds = 59'999; }),
       "2099-12-31 23:59:59", DisplayAspect::SixteenByNine, TvSystem::Pal, AudioCodec::Ac3},
      {"leap day", with([](SidecarFields& f) { f.year = 2008; f.month = 2; f.day = 29; }),
       "2008-02-29 09:33:50", DisplayAspect::SixteenByNine, TvSystem::Pal, AudioCodec::Ac3},
      {"leap day of a 400th year",
       with([](SidecarFields& f) { f.year = 2000; f.month = 2; f.day = 29; }),
       "2000-02-29 09:33:50", DisplayAspect::SixteenByNine, TvSystem::Pal, AudioCodec::Ac3},
      {"a sidecar of a few KiB", with([](SidecarFields& f) { f.size = 5000; }),
       "2009-06-27 09:33:50", DisplayAspect::SixteenByNine, TvSystem::Pal, AudioCodec::Ac3},
  };
  // The years accepted run from 1990 to 2099; 2000 is a leap year because it divides by 400.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MovieSidecar s = Parse(SidecarBytes(c.fields));
    // ASSERT stops a refused case before its fields are compared; the problem text shows why it
    // was refused.
    ASSERT_TRUE(s.valid) << s.problem;
    EXPECT_EQ(TimeOf(s), c.time);
    EXPECT_EQ(s.durationMs, c.fields.durationMs);
    EXPECT_EQ(s.aspect, c.aspect);
    EXPECT_EQ(s.tvSystem, c.tv);
    EXPECT_EQ(s.audioCodec, c.audio);
  }
}

// The year range is checked before the calendar, so year 0 reports the range and not the date. The
// date text keeps three digits of milliseconds, so 0xFFFF reads as 65.535 seconds. 2099 is not a
// leap year, so February 29 is refused there.
TEST(MovieSidecar, IsIgnoredWithItsReasonWhenMarkSizeOrTimeDoNotHold) {
  struct Case {
    SidecarFields fields;
    const char* problem;
  };
  const auto with = [](auto change) {
    SidecarFields f;
    change(f);
    return f;
  };
  // A size field that does not match the file is reported even when the field is 0. At 100 bytes
  // the field matches, so shortness is what is reported.
  const Case cases[] = {
      {with([](SidecarFields& f) { f.size = 300; f.sizeField = 512; }),
       "size field 512, file 300 bytes"},
      {with([](SidecarFields& f) { f.sizeField = 0; }), "size field 0, file 256 bytes"},
      {with([](SidecarFields& f) { f.size = 100; }), "file 100 bytes, too short"},
      {with([](SidecarFields& f) { f.year = 1989; }), "year 1989 outside 1990-2099"},
      {with([](SidecarFields& f) { f.year = 2100; }), "year 2100 outside 1990-2099"},
      {with([](SidecarFields& f) { f.year = 0; }), "year 0 outside 1990-2099"},
      {with([](SidecarFields& f) { f.month = 0; }),
       "no real date and time: 2009-00-27 09:33:50.000"},
      {with([](SidecarFields& f) { f.month = 13; }),
       "no real date and time: 2009-13-27 09:33:50.000"},
      {with([](SidecarFields& f) { f.day = 0; }),
       "no real date and time: 2009-06-00 09:33:50.000"},
      {with([](SidecarFields& f) { f.day = 31; }),
       "no real date and time: 2009-06-31 09:33:50.000"},
      {with([](SidecarFields& f) { f.month = 2; f.day = 29; }),
       "no real date and time: 2009-02-29 09:33:50.000"},
      {with([](SidecarFields& f) { f.year = 2099; f.month = 2; f.day = 29; }),
       "no real date and time: 2099-02-29 09:33:50.000"},
      {with([](SidecarFields& f) { f.month = 4; f.day = 31; }),
       "no real date and time: 2009-04-31 09:33:50.000"},
      {with([](SidecarFields& f) { f.hour = 24; }),
       "no real date and time: 2009-06-27 24:33:50.000"},
      {with([](SidecarFields& f) { f.minute = 60; }),
       "no real date and time: 2009-06-27 09:60:50.000"},
      {with([](SidecarFields& f) { f.milliseconds = 60'000; }),
       "no real date and time: 2009-06-27 09:33:60.000"},
      {with([](SidecarFields& f) { f.milliseconds = 0xFFFF; }),
       "no real date and time: 2009-06-27 09:33:65.535"},
  };
  for (const Case& c : cases) {
    const MovieSidecar s = Parse(SidecarBytes(c.fields));
    EXPECT_FALSE(s.valid) << c.problem;
    EXPECT_EQ(s.problem, c.problem);
  }
}

// The mark is checked before the length, so an empty or one-byte file reports no mark, while four
// bytes with the mark report a file too short.
TEST(MovieSidecar, WithoutTheMarkIsNoSidecar) {
  std::vector<std::uint8_t> bytes = SidecarBytes({});
  const std::vector<std::vector<std::uint8_t>> cases = {
      {}, {'V'}, {'V', '5'}, {'v', '6'}, {'6', 'V'},
  };
  for (const auto& start : cases) {
    std::vector<std::uint8_t> changed = bytes;
    // Starts shorter than two bytes replace the whole file. Longer ones overwrite only its first
    // two bytes, so the mark is the only thing that differs from a valid sidecar.
    if (start.size() < 2) changed = start;
    else std::copy(start.begin(), start.end(), changed.begin());
    EXPECT_EQ(Parse(changed).problem, "no V6 mark") << changed.size();
    EXPECT_FALSE(Parse(changed).valid);
  }
  EXPECT_EQ(Parse({'V', '6', 0, 0}).problem, "file 4 bytes, too short");
}

// Only the first kSidecarFieldBytes are needed. The file size passed beside them is compared with
// the size field, so 4097 against a field of 4096 is refused. One byte short of the head is
// refused, and the problem names the file's size, not the head's.
TEST(MovieSidecar, NeedsOnlyTheHeadOfALargeFile) {
  const std::vector<std::uint8_t> bytes = SidecarBytes({.size = 4096});
  const std::span<const std::uint8_t> head(bytes.data(), kSidecarFieldBytes);
  EXPECT_TRUE(ParseMovieSidecar(head, 4096).valid);
  EXPECT_EQ(ParseMovieSidecar(head, 4097).problem, "size field 4096, file 4097 bytes");
  EXPECT_EQ(ParseMovieSidecar(head.first(kSidecarFieldBytes - 1), 4096).problem,
            "file 4096 bytes, too short");
}

// A path in readFailure fails with that error, a folder is not a regular file, and a missing path
// fails with kNotFound. AllClosed requires every opened file to be closed, failed reads included.
TEST(MovieSidecar, IsReadThroughTheHostAndEveryFailureIsAReason) {
  testing::FakeFileHost tree;
  const std::vector<std::uint8_t> bytes = SidecarBytes({.size = 3000});
  tree.AddFile("/card/MOV001.MOI", std::string(bytes.begin(), bytes.end()));
  tree.AddFile("/card/MOV002.MOI", std::string(bytes.begin(), bytes.end()));
  tree.AddFolder("/card/MOV003.MOI");
  testing::FakeRecordingFiles files(tree);
  files.readFailure["/card/MOV002.MOI"] = 5;

  const MovieSidecar good = ReadMovieSidecar(files, "/card/MOV001.MOI");
  EXPECT_TRUE(good.valid) << good.problem;
  EXPECT_EQ(good.time.minute, 33);
  EXPECT_EQ(ReadMovieSidecar(files, "/card/MOV002.MOI").problem, "error 5");
  EXPECT_EQ(ReadMovieSidecar(files, "/card/MOV002.MOI").error, 5u);
  EXPECT_EQ(ReadMovieSidecar(files, "/card/MOV003.MOI").problem, "not a regular file");
  EXPECT_EQ(ReadMovieSidecar(files, "/card/MOV004.MOI").problem,
            "error " + std::to_string(testing::FakeRecordingFiles::kNotFound));
  EXPECT_TRUE(files.AllClosed());
}

TEST(MovieSidecar, IsReadThroughTheCopyPassHostInShortReads) {
  testing::FakeFileHost host;
  const std::vector<std::uint8_t> bytes = SidecarBytes({.size = 3000});
  host.AddFile("/card/MOV001.MOI", std::string(bytes.begin(), bytes.end()));
  // Each read returns at most 7 bytes, so the 3000-byte file arrives over many reads and must
  // still parse.
  host.readLimit = 7;

  const MovieSidecar good = ReadMovieSidecar(host, "/card/MOV001.MOI");
  EXPECT_TRUE(good.valid) << good.problem;
  // Judged by its size when it is read, whatever a listing saw before.
  host.nodes["/card/MOV001.MOI"].bytes.pop_back();
  EXPECT_EQ(ReadMovieSidecar(host, "/card/MOV001.MOI").problem,
            "size field 3000, file 2999 bytes");
  host.nodes["/card/MOV001.MOI"].bytes = std::string(bytes.begin(), bytes.end());
  // A failed open gives the problem "cannot be read" and keeps the host's error code. A failed
  // read keeps its own code, and no handle may stay open after either failure.
  host.FailOn("OpenSource", "/card/MOV001.MOI", {13});
  const MovieSidecar unopened = ReadMovieSidecar(host, "/card/MOV001.MOI");
  EXPECT_EQ(unopened.problem, "cannot be read");
  EXPECT_EQ(unopened.error, 13u);
  host.FailOn("Read", "/card/MOV001.MOI", {5});
  EXPECT_EQ(ReadMovieSidecar(host, "/card/MOV001.MOI").error, 5u);
  EXPECT_EQ(host.openHandles(), 0);
}

}  // namespace
}  // namespace vidmend
