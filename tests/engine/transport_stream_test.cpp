/*
 * Tests the reader that pulls the video elementary stream out of 188- or 192-byte transport
 * packets. FindPacketLayout settles the packet size and the sync byte's offset from the first
 * bytes. TransportStreamReader is fed the stream in pieces, hands each run of video bytes to a
 * callback, and afterwards reports the layout, the video coding found in the program, any problem
 * and how often it lost sync. ReadStream drives the reader under each way of cutting the input and
 * gathers all of this into a Read. The tests compare the gathered video with the bytes
 * H264StreamBytes built before muxing.
 */
#include "formats/transport_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hd_stream_bytes.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// Everything one ReadStream run leaves behind: the concatenated video from the callback, the last
// Feed result, and the reader's state after the final piece.
struct Read {
  Bytes video;
  bool done = false;
  std::optional<PacketLayout> layout;
  VideoCoding coding = VideoCoding::Unknown;
  std::string problem;
  std::uint64_t lostSync = 0;
};

// The video the reader hands on, the stream fed in pieces of piece bytes
// (the whole at once where 0), or in two pieces cut at cut.
Read ReadStream(const Bytes& stream, std::size_t piece, std::size_t cut = 0) {
  Read r;
  // The callback copies each span into r.video as it arrives, so the result is the video in
  // callback order.
  TransportStreamReader reader(
      [&r](std::span<const std::uint8_t> b) { r.video.insert(r.video.end(), b.begin(), b.end()); });
  const std::span<const std::uint8_t> all(stream);
  // A non-zero cut takes precedence over piece; only the second Feed's result is kept as done.
  if (cut != 0) {
    reader.Feed(all.first(cut));
    r.done = reader.Feed(all.subspan(cut));
  } else if (piece == 0) {
    r.done = reader.Feed(all);
  } else {
    // Equal pieces, with a shorter last one: 1000 bytes with piece 188 give five pieces of 188 and
    // one of 60. done keeps only the last Feed's result.
    for (std::size_t at = 0; at < all.size(); at += piece) {
      r.done = reader.Feed(all.subspan(at, std::min(piece, all.size() - at)));
    }
  }
  r.layout = reader.Layout();
  r.coding = reader.Coding();
  r.problem = reader.Problem();
  r.lostSync = reader.LostSyncCount();
  return r;
}

TEST(FindPacketLayout, TellsThePacketSizeFromTheSyncBytes) {
  const Bytes video = H264StreamBytes().AccessUnit().AccessUnit().Joined();
  const Bytes ts188 = TransportStream({video});
  const Bytes ts192 = TransportStream({video}, {.packetSize = 192});
  Bytes onePacketThenNoise(ts188.begin(), ts188.begin() + 188);
  // Every byte after the first packet is 0x47 flipped, never a sync byte, so only the first packet
  // has sync.
  onePacketThenNoise.resize(1000, 0x47 ^ 0xFF);
  Bytes lateSync = ts188;
  // Clearing the fifth packet's sync byte is enough to reject the head, so a long head is checked
  // beyond its first two packets.
  lateSync[4 * 188] = 0x00;  // the fifth packet

  const struct {
    const char* name;
    Bytes head;
    std::optional<std::size_t> size;
  } cases[] = {
      {"188", ts188, 188},
      {"192", ts192, 192},
      {"two 188-byte packets are enough", Bytes(ts188.begin(), ts188.begin() + 2 * 188), 188},
      {"one packet is not", Bytes(ts188.begin(), ts188.begin() + 188), std::nullopt},
      {"a sync byte then none", onePacketThenNoise, std::nullopt},
      {"the fifth packet without", lateSync, std::nullopt},
      {"192 bytes read as 188", Bytes(ts192.begin() + 4, ts192.end()), std::nullopt},
      {"empty", Bytes(), std::nullopt},
      {"all sync bytes", Bytes(2000, 0x47), 188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PacketLayout> layout = FindPacketLayout(c.head);
    ASSERT_EQ(layout.has_value(), c.size.has_value());
    if (!layout) continue;
    EXPECT_EQ(layout->packetSize, *c.size);
    // In 192-byte packets, four bytes come before each 188-byte packet, which puts the sync byte
    // at offset 4. Starting the same stream 4 bytes in matches neither size.
    EXPECT_EQ(layout->syncOffset, *c.size == 192 ? 4u : 0u);
  }
}

// Muxed many ways, the video comes out as it went in: the adaptation fields,
// PES headers (bounded or not, stuffed, pushed into the next packet) and the
// audio between are taken off, however the stream is cut into pieces.
TEST(TransportStreamReader, HandsOnTheVideoAsItWasMuxed) {
  H264StreamBytes es;
  es.AccessUnit({}, 900).AccessUnit({}, 10).AccessUnit({}, 3000).AccessUnit({}, 183);
  const Bytes video = es.Joined();
  const struct {
    const char* name;
    MuxOptions options;
  } cases[] = {
      {"188", {}},
      {"192", {.packetSize = 192}},
      {"no audio", {.audio = false}},
      {"bounded PES", {.boundedPes = true}},
      {"stuffed PES header", {.pesHeaderStuffing = 30}},
      {"PES header pushed into the next packet",
       {.packetSize = 192, .pesHeaderStuffing = 3, .firstAdaptation = 180}},
      {"small PES packets", {.boundedPes = true, .maxPesPayload = 7}},
      {"a program map over three packets", {.moreProgramInfo = 450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = TransportStream(es.units, c.options);
    // The piece sizes are one byte at a time, just under, at and over 188, exactly 192 and a large
    // uneven size, so partial packets carried across Feed calls are exercised.
    for (std::size_t piece : {0, 1, 187, 188, 189, 192, 4093}) {
      SCOPED_TRACE(piece);
      const Read r = ReadStream(stream, piece);
      ASSERT_TRUE(r.layout.has_value());
      EXPECT_EQ(r.layout->packetSize, c.options.packetSize);
      EXPECT_EQ(r.coding, VideoCoding::H264);
      // done is true only in the later cases that report a problem; a playable stream leaves it
      // false.
      EXPECT_FALSE(r.done);
      EXPECT_TRUE(r.problem.empty());
      EXPECT_EQ(r.lostSync, 0u);
      EXPECT_TRUE(r.video == video) << r.video.size() << " bytes against " << video.size();
    }
  }
}

TEST(TransportStreamReader, AnyCutOfTheStreamGivesTheSameVideo) {
  H264StreamBytes es;
  es.AccessUnit({}, 300).AccessUnit({}, 50);
  const Bytes video = es.Joined();
  for (std::size_t packetSize : {188, 192}) {
    const Bytes stream = TransportStream(es.units, {.packetSize = packetSize});
    // Every two-piece split, from the first byte onward, must give identical video; the stream is
    // small enough to try each cut.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
      const Read r = ReadStream(stream, 0, cut);
      ASSERT_TRUE(r.video == video) << packetSize << "-byte packets cut at " << cut;
    }
  }
}

TEST(TransportStreamReader, TellsTheCodingOrWhyNothingIsToBeLearned) {
  const Bytes video = H264StreamBytes().AccessUnit().AccessUnit().AccessUnit().Joined();
  Bytes noise(3000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const struct {
    const char* name;
    Bytes stream;
    VideoCoding coding;
    bool done;
    const char* problem;
  } cases[] = {
      {"H.264", TransportStream({video}), VideoCoding::H264, false, ""},
      {"MPEG-2", TransportStream({video}, {.videoType = 0x02}), VideoCoding::Mpeg2, false, ""},
      {"audio only", TransportStream({video}, {.videoListed = false}), VideoCoding::Unknown, true,
       "no H.264 or MPEG-2 video in the program"},
      {"MPEG-4 Visual video", TransportStream({video}, {.videoType = 0x10, .audio = false}),
       VideoCoding::Unknown, true, "no H.264 or MPEG-2 video in the program"},
      {"no transport stream", noise, VideoCoding::Unknown, true, "no transport stream"},
      {"too short to tell", Bytes(noise.begin(), noise.begin() + 500), VideoCoding::Unknown,
       false, ""},
  };
  // 500 bytes of noise yield no verdict yet (no coding, not done, no problem), while 3000 bytes of
  // the same noise give "no transport stream".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece : {0, 100}) {
      const Read r = ReadStream(c.stream, piece);
      EXPECT_EQ(r.coding, c.coding);
      EXPECT_EQ(r.done, c.done);
      EXPECT_EQ(r.problem, c.problem);
    }
  }
  EXPECT_STREQ(CodingName(VideoCoding::H264), "H.264");
  EXPECT_STREQ(CodingName(VideoCoding::Mpeg2), "MPEG-2 video");
  EXPECT_STREQ(CodingName(VideoCoding::Unknown), "unknown");
}

// Bytes lost in the middle of a packet: the reader finds the next packet and
// hands on the access units from the next PES packet on.
TEST(TransportStreamReader, FindsItsWayBackAfterLostBytes) {
  H264StreamBytes es;
  for (int i = 0; i < 10; ++i) es.AccessUnit({}, 500);
  for (std::size_t packetSize : {188, 192}) {
    SCOPED_TRACE(packetSize);
    Bytes stream = TransportStream(es.units, {.packetSize = packetSize, .audio = false});
    // 37 bytes are removed 50 bytes into the ninth packet, so every later packet starts off its
    // expected boundary.
    const std::size_t lost = 8 * packetSize + 50;
    stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(lost),
                 stream.begin() + static_cast<std::ptrdiff_t>(lost + 37));
    const Read r = ReadStream(stream, 1000);
    EXPECT_GE(r.lostSync, 1u);
    const Bytes& last = es.units.back();
    ASSERT_GE(r.video.size(), last.size());
    // The last unit, far past the hole, arrives whole and ends the output, but what was lost makes
    // the output shorter than all units joined.
    EXPECT_TRUE(Bytes(r.video.end() - static_cast<std::ptrdiff_t>(last.size()), r.video.end()) ==
                last);
    EXPECT_LT(r.video.size(), es.Joined().size());
  }
}

// The video's packets as the stream holds them: where each begins.
std::vector<std::size_t> VideoPackets(const Bytes& stream, std::size_t packetSize) {
  std::vector<std::size_t> at;
  // sync is where the 0x47 sits in each packet: 0 for 188 bytes, 4 for 192. Only whole packets are
  // counted.
  const std::size_t sync = packetSize - 188;
  for (std::size_t p = 0; p + packetSize <= stream.size(); p += packetSize) {
    // The PID is 13 bits: the low five bits of the header's second byte, followed by all of the
    // third byte.
    if (((stream[p + sync + 1] & 0x1F) << 8 | stream[p + sync + 2]) == kVideoPid) at.push_back(p);
  }
  return at;
}

// A video packet sent twice is read once; after one lost, the rest of its
// PES packet is dropped: what was handed on before it stays, and the next
// access unit follows it, never the bytes beyond the hole.
TEST(TransportStreamReader, ReadsARepeatedPacketOnceAndDropsAUnitWithALostOne) {
  H264StreamBytes es;
  for (int i = 0; i < 6; ++i) es.AccessUnit({}, 500);
  for (std::size_t packetSize : {188, 192}) {
    SCOPED_TRACE(packetSize);
    const Bytes stream = TransportStream(es.units, {.packetSize = packetSize});
    const std::vector<std::size_t> video = VideoPackets(stream, packetSize);
    // The second packet of the third access unit (each begins a PES packet).
    std::vector<std::size_t> unitStarts;
    for (std::size_t i = 0; i < video.size(); ++i) {
      // The payload-unit-start bit (0x40 in the second header byte) marks a packet that begins a
      // PES packet. Each access unit begins one, so there must be as many starts as units.
      if (stream[video[i] + packetSize - 188 + 1] & 0x40) unitStarts.push_back(i);
    }
    ASSERT_EQ(unitStarts.size(), es.units.size());
    // The video packet after the third unit's first one; the assert ensures it still belongs to
    // the third unit.
    const std::size_t second = unitStarts[2] + 1;
    ASSERT_LT(second, unitStarts[3]);
    const auto packet = [&](std::size_t i) {
      return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(video[i]),
                   stream.begin() + static_cast<std::ptrdiff_t>(video[i] + packetSize));
    };
    const auto cut = [&](std::size_t i) {
      return stream.begin() + static_cast<std::ptrdiff_t>(video[i]);
    };

    // Rebuilds the stream with that packet sent twice in a row; the output must equal the video
    // exactly.
    Bytes repeated(stream.begin(), cut(second));
    const Bytes twice = packet(second);
    repeated.insert(repeated.end(), twice.begin(), twice.end());
    repeated.insert(repeated.end(), cut(second), stream.end());
    EXPECT_TRUE(ReadStream(repeated, 0).video == es.Joined());

    // Rebuilds the stream with that packet left out.
    Bytes lost(stream.begin(), cut(second));
    lost.insert(lost.end(), cut(second + 1), stream.end());
    const Bytes read = ReadStream(lost, 0).video;
    const Bytes& third = es.units[2];
    Bytes before, after;
    for (std::size_t i = 0; i < es.units.size(); ++i) {
      Bytes& to = i < 2 ? before : after;
      if (i != 2) to.insert(to.end(), es.units[i].begin(), es.units[i].end());
    }
    // The output must hold more than the other five units and less than all six, because part of
    // the third unit survives.
    ASSERT_GT(read.size(), before.size() + after.size());
    ASSERT_LT(read.size(), before.size() + third.size() + after.size());
    // Units 1 and 2 come first and units 4 to 6 last; between them lies only a prefix of the third
    // unit.
    const auto middle = read.begin() + static_cast<std::ptrdiff_t>(before.size());
    const auto tail = read.end() - static_cast<std::ptrdiff_t>(after.size());
    EXPECT_TRUE(Bytes(read.begin(), middle) == before);
    EXPECT_TRUE(std::equal(middle, tail, third.begin())) << "the lost unit's first packet only";
    EXPECT_TRUE(Bytes(tail, read.end()) == after);
  }
}

}  // namespace
}  // namespace vidmend
