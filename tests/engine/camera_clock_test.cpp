/*
 * Tests the reader that finds a camcorder's recorded clock in a transport stream fed in pieces,
 * along with the helpers it rests on: SEI message splitting, the clock read from one user data
 * payload, and the zone byte. Streams are built from SEI units that carry an MDPM payload, put
 * into H.264 access units and muxed into transport packets with the chosen options. ReadClock
 * feeds a stream in slices until Feed returns true, then takes Result and Coding. Described turns
 * each clock into the text the cases compare. Most cases are fed whole, byte by byte and in two
 * other piece sizes, so the outcome must not depend on where the pieces split.
 */
#include "formats/camera_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/sei_messages.h"
#include "hd_stream_bytes.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// Type 5 is the H.264 user-data-unregistered SEI message, so the MDPM payload is the only message
// in the unit.
Bytes ClockSei(const ClockFields& fields) { return SeiUnit({{5, MdpmPayload(fields)}}); }

// What one read yields: the clock, whether the reader said it was finished, and the video coding
// it detected.
struct Outcome {
  CameraClock clock;
  bool done = false;
  VideoCoding coding = VideoCoding::Unknown;
};

// Feeds consecutive slices of at most piece bytes and stops at the first Feed that returns true,
// so later bytes never reach the reader. For example, 1000 bytes with piece 190 give five slices
// of 190 and one of 50. The piece must be above zero, because otherwise at never advances.
Outcome ReadClock(const Bytes& stream, std::size_t piece) {
  CameraClockReader reader;
  Outcome o;
  for (std::size_t at = 0; at < stream.size() && !o.done; at += piece) {
    o.done = reader.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
  }
  o.clock = reader.Result();
  o.coding = reader.Coding();
  return o;
}

// Cases compare only a prefix of this text, so anything after the zone, such as "daylight saving",
// counts only where a case spells it out.
std::string Described(const CameraClock& c) {
  if (!c.valid) return "no time: " + c.problem;
  return CalendarText(c.wallClock) + " " + (c.zone ? ZoneText(*c.zone) : "no zone");
}

// Access units with the SEI units given for each of the first; the rest
// plain, so that the stream is long enough to tell its layout.
Bytes Stream(const std::vector<std::vector<Bytes>>& seiPerUnit, MuxOptions options = {}) {
  // Every inner vector becomes the SEI units of one access unit, so an empty inner vector gives a
  // unit with no SEI.
  H264StreamBytes es;
  for (const std::vector<Bytes>& sei : seiPerUnit) es.AccessUnit(sei, 700);
  for (int i = 0; i < 3; ++i) es.AccessUnit({}, 700);
  // The options choose the packet size, PES bounding, the video stream type and whether the
  // program lists video at all.
  return TransportStream(es.units, options);
}

TEST(CameraClockReader, ReadsTheClockWhereverTheCameraPutsIt) {
  const ClockFields plain;
  const Bytes encoderFirst = SeiUnit({{5, EncoderUserData(300)}, {5, MdpmPayload(plain)}});
  const Bytes captionsFirst =
      SeiUnit({{4, {0xB5, 0x00, 0x31}}, {5, Ga94Payload()}, {5, MdpmPayload(plain)}});
  // A payload type of 300 is coded as 0xFF followed by 45, which tests the multi-byte type coding
  // before the clock message.
  const Bytes afterATypeAbove255 = SeiUnit({{300, Bytes(7, 0x11)}, {5, MdpmPayload(plain)}});
  ClockFields amongOtherEntries = plain;
  // Unrelated entries are placed around the date entry, with the day-and-time entry ahead of the
  // date, so the reader has to find entries by their kind rather than by their position.
  amongOtherEntries.otherEntries = {{0x70, 0xC4, 0x01, 0x02, 0x03}, {0xE0, 0, 0, 0, 1}};
  amongOtherEntries.dayTimeFirst = true;
  // The arguments of Clock are the zone byte, then year, month, day, hour, minute and second as
  // BCD. With yearHigh set to 0x18, year 0x99 reads as 1899, which the range check rejects.
  ClockFields nineteenth = Clock(0x12, 0x99, 0x01, 0x01, 0, 0, 0);
  nineteenth.yearHigh = 0x18;
  const ClockFields midnightFields = Clock(0x00, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00);
  // Zero zone, hour, minute and second produce runs of zero bytes, which force
  // emulation-prevention bytes into the unit.
  const Bytes midnight = ClockSei(midnightFields);
  const Bytes midnightRbsp = SeiRbsp({{5, MdpmPayload(midnightFields)}});
  // This assertion guards the midnight case: if escaping left the bytes unchanged, that case would
  // no longer test unescaping.
  ASSERT_NE(Escaped(midnightRbsp), midnightRbsp) << "the unit needs emulation prevention";

  const struct {
    const char* name;
    std::vector<std::vector<Bytes>> sei;
    MuxOptions options;
    const char* expected;
  } cases[] = {
      {"the first access unit", {{ClockSei(plain)}}, {}, "2009-06-27 09:33:50 +09:00"},
      {"192-byte packets", {{ClockSei(plain)}}, {.packetSize = 192}, "2009-06-27 09:33:50 +09:00"},
      {"after an encoder's user data in the same unit", {{encoderFirst}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"after captions under the same UUID", {{captionsFirst}}, {}, "2009-06-27 09:33:50 +09:00"},
      {"after a message whose type needs two bytes", {{afterATypeAbove255}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"in a unit of its own after another SEI unit",
       {{SeiUnit({{5, EncoderUserData(40)}}), ClockSei(plain)}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"among other entries, day and time first", {{ClockSei(amongOtherEntries)}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"midnight in zone 0, escaped", {{midnight}}, {}, "2010-01-01 00:00:00 +00:00"},
      {"west of UTC", {{ClockSei(Clock(0x2A, 0x12, 0x12, 0x31, 0x23, 0x59, 0x59))}}, {},
       "2012-12-31 23:59:59 -05:00"},
      {"half an hour", {{ClockSei(Clock(0x13, 0x08, 0x02, 0x29, 0x12, 0x00, 0x01))}}, {},
       "2008-02-29 12:00:01 +09:30"},
      {"west, half an hour, daylight saving",
       {{ClockSei(Clock(0x67, 0x15, 0x07, 0x04, 0x18, 0x30, 0x00))}}, {},
       "2015-07-04 18:30:00 -03:30 daylight saving"},
      {"no zone", {{ClockSei(Clock(0xFF, 0x11, 0x03, 0x05, 0x07, 0x09, 0x11))}}, {},
       "2011-03-05 07:09:11 no zone"},
      {"only in the fourth access unit", {{}, {}, {}, {ClockSei(plain)}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"split over many small PES packets", {{encoderFirst}},
       {.boundedPes = true, .maxPesPayload = 5}, "2009-06-27 09:33:50 +09:00"},
      {"after an SEI unit longer than is read", {{SeiUnit({{5, EncoderUserData(100'000)}})},
                                                 {ClockSei(plain)}}, {},
       "2009-06-27 09:33:50 +09:00"},
      {"the first clock counts", {{ClockSei(plain)}, {ClockSei(Clock(0x12, 0x09, 1, 1, 1, 1, 1))}},
       {}, "2009-06-27 09:33:50 +09:00"},
      {"month not BCD", {{ClockSei(Clock(0x12, 0x09, 0x1A, 0x01, 0, 0, 0))}}, {},
       "no time: month 0x1A is no BCD number"},
      {"second not BCD", {{ClockSei(Clock(0x12, 0x09, 0x01, 0x01, 0, 0, 0x5F))}}, {},
       "no time: second 0x5F is no BCD number"},
      {"year not BCD", {{ClockSei(Clock(0x12, 0xA9, 0x01, 0x01, 0, 0, 0))}}, {},
       "no time: year 0x20A9 is no BCD number"},
      {"30 February", {{ClockSei(Clock(0x12, 0x09, 0x02, 0x30, 0, 0, 0))}}, {},
       "no time: no real date: 2009-02-30"},
      {"29 February of a common year", {{ClockSei(Clock(0x12, 0x09, 0x02, 0x29, 0, 0, 0))}}, {},
       "no time: no real date: 2009-02-29"},
      {"month 0", {{ClockSei(Clock(0x12, 0x09, 0x00, 0x01, 0, 0, 0))}}, {},
       "no time: no real date: 2009-00-01"},
      {"a year before camcorders", {{ClockSei(nineteenth)}}, {},
       "no time: year 1899 outside 1990-2099"},
      {"hour 24", {{ClockSei(Clock(0x12, 0x09, 0x01, 0x01, 0x24, 0, 0))}}, {},
       "no time: no real time: 24:00:00"},
      {"no clock", {{SeiUnit({{5, EncoderUserData(100)}, {5, Ga94Payload()}})}}, {},
       "no time: no camera clock in the first "},
      {"MPEG-2 video", {{ClockSei(plain)}}, {.videoType = 0x02},
       "no time: MPEG-2 video holds no camera clock"},
      {"no video", {{ClockSei(plain)}}, {.videoListed = false},
       "no time: no H.264 or MPEG-2 video in the program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = Stream(c.sei, c.options);
    for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{190}, std::size_t{4096}}) {
      SCOPED_TRACE(piece);
      const Outcome o = ReadClock(stream, piece);
      const std::string described = Described(o.clock);
      EXPECT_EQ(described.substr(0, std::string(c.expected).size()), c.expected);
      // Only "no clock" makes the reader run to the end of the stream without finishing. Every
      // other case, errors included, has to report done.
      const bool searched = std::string(c.name) == "no clock";
      EXPECT_EQ(o.done, !searched);
      if (searched) {
        // Because the stream is fed in full here, the problem has to name exactly the number of
        // bytes the reader saw.
        EXPECT_EQ(o.clock.problem,
                  "no camera clock in the first " + std::to_string(stream.size()) + " bytes");
      }
      // Stream type 0x02 is MPEG-2 video. Any other listed type counts as H.264, and no listed
      // video leaves the coding unknown.
      EXPECT_EQ(o.coding, c.options.videoType == 0x02 ? VideoCoding::Mpeg2
                          : c.options.videoListed     ? VideoCoding::H264
                                                      : VideoCoding::Unknown);
    }
  }
}

// Cut into two pieces anywhere, the stream gives the clock; the start code of
// the clock's unit, its escaped zeros and the PES boundaries fall at every
// place of a cut.
TEST(CameraClockReader, AnyCutGivesTheClock) {
  const Bytes midnight = MdpmPayload(Clock(0x00, 0x10, 0x01, 0x01, 0, 0, 0));
  // 192-byte packets and PES payloads capped at 61 bytes put packet and PES boundaries at many
  // offsets inside the SEI unit.
  const Bytes stream = Stream({{SeiUnit({{5, EncoderUserData(20)}, {5, midnight}})}},
                              {.packetSize = 192, .boundedPes = true, .maxPesPayload = 61});
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    CameraClockReader reader;
    // The result of the first Feed is ignored. The clock must still come out after the second
    // Feed, wherever the cut falls.
    reader.Feed(std::span(stream).first(cut));
    reader.Feed(std::span(stream).subspan(cut));
    ASSERT_EQ(Described(reader.Result()), "2010-01-01 00:00:00 +00:00") << "cut at " << cut;
  }
}

TEST(CameraClockReader, StopsWhenNothingMoreIsToBeLearned) {
  const Bytes stream = Stream({{ClockSei(ClockFields())}, {}, {}, {}, {}, {}, {}, {}});
  CameraClockReader reader;
  std::size_t fed = 0;
  while (!reader.Feed(std::span(stream).subspan(fed, 188))) fed += 188;
  // With the clock in the first access unit, the reader has to stop within ten packets instead of
  // reading all eight units.
  EXPECT_LT(fed, 10 * 188u) << "the clock is in the first access unit";
  EXPECT_TRUE(reader.Result().valid);
  // Once the reader is done, later bytes keep Feed returning true.
  EXPECT_TRUE(reader.Feed(std::span(stream).subspan(fed)));

  CameraClockReader noise;
  // A run of zero bytes as long as kLayoutBytes has no packet layout, so the reader gives up after
  // that one Feed and knows no coding.
  EXPECT_TRUE(noise.Feed(Bytes(kLayoutBytes, 0x00)));
  EXPECT_EQ(noise.Result().problem, "no transport stream");
  EXPECT_EQ(noise.Coding(), VideoCoding::Unknown);
}

TEST(SeiMessages, ReadsEveryMessageUpToTheTrailingBits) {
  const Bytes big(600, 0x22);
  // Type 256 is coded as 0xFF 0x01 and size 600 as 0xFF 0xFF 0x5A, so both multi-byte codings are
  // covered, together with a type-0 message that has an empty payload.
  const Bytes rbsp = SeiRbsp({{5, {1, 2, 3}}, {256, big}, {0, {}}, {4, {9}}});
  const Bytes unit(rbsp.begin(), rbsp.end());
  const std::vector<SeiMessage> messages = SeiMessages(unit);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].type, 5u);
  EXPECT_EQ(messages[0].payload.size(), 3u);
  EXPECT_EQ(messages[1].type, 256u);
  EXPECT_EQ(messages[1].payload.size(), 600u);
  EXPECT_EQ(messages[2].payload.size(), 0u);
  EXPECT_EQ(messages[3].payload[0], 9);

  // A message that runs past the end is left out, with what follows.
  Bytes cut(unit.begin(), unit.begin() + 20);
  // The first message takes five bytes (type, size and three payload bytes). The 600-byte message
  // that follows cannot fit in 20 bytes, so only the first message is returned.
  EXPECT_EQ(SeiMessages(cut).size(), 1u);
  // A lone 0x80 is just the RBSP trailing bits, so no message is read from it.
  EXPECT_TRUE(SeiMessages(Bytes{0x80}).empty());
  // A type still being extended by 0xFF bytes runs off the end, so nothing is read.
  EXPECT_TRUE(SeiMessages(Bytes{0xFF, 0xFF}).empty());
}

TEST(ClockOfUserData, TakesOnlyAnMdpmWithADate) {
  Bytes otherUuid = MdpmPayload(ClockFields());
  // Flipping the low bit of byte 15 changes the last byte of the leading 16-byte UUID.
  otherUuid[15] ^= 1;
  ClockFields noDayTime;
  Bytes cutEntries = MdpmPayload(noDayTime);
  cutEntries.resize(cutEntries.size() - 1);  // the count promises more than there is
  ClockFields countShort;
  countShort.countMore = -1;  // the day-and-time entry not counted
  ClockFields countLong;
  // A count of 200 entries more than are present still yields the clock, as the assertion below
  // shows.
  countLong.countMore = 200;

  EXPECT_FALSE(ClockOfUserData(otherUuid));
  EXPECT_FALSE(ClockOfUserData(Ga94Payload()));
  EXPECT_FALSE(ClockOfUserData(cutEntries));
  EXPECT_FALSE(ClockOfUserData(MdpmPayload(countShort)));
  // The UUID alone, with no entries after it, gives no clock.
  EXPECT_FALSE(ClockOfUserData(Bytes(ClockUuid())));
  const std::optional<CameraClock> clock = ClockOfUserData(MdpmPayload(countLong));
  ASSERT_TRUE(clock);
  EXPECT_EQ(Described(*clock), "2009-06-27 09:33:50 +09:00");
}

TEST(ZoneOfByte, ReadsTheBitsAsTheCamerasWriteThem) {
  const struct {
    std::uint8_t byte;
    const char* text;
  } cases[] = {
      {0x00, "+00:00"}, {0x12, "+09:00"}, {0x13, "+09:30"}, {0x2A, "-05:00"},
      {0x42, "+01:00 daylight saving"}, {0x6F, "-07:30 daylight saving"}, {0x1E, "+15:00"},
      {0x80, "+00:00"},
  };
  // 0x12 and 0x13 differ only in the low bit and give +09:00 and +09:30. 0x80 reads as +00:00,
  // while 0xFF is the one byte tried that gives no zone.
  for (const auto& c : cases) {
    const std::optional<RecordedZone> zone = ZoneOfByte(c.byte);
    ASSERT_TRUE(zone);
    EXPECT_EQ(ZoneText(*zone), c.text) << int{c.byte};
  }
  EXPECT_FALSE(ZoneOfByte(0xFF));
}

}  // namespace
}  // namespace vidmend
