/*
 * Tests ProgramStreamReader, which scans program-stream bytes fed in consecutive pieces and
 * reports each video sequence header to a SequenceHeaderSink, with the file offset and value of
 * its aspect byte. Streams are built with ProgramStreamBytes, and the expected headers come from
 * the builder's record of where each video byte landed. Any look-alike in audio, private or
 * padding packets, in PES header data or in rubbish would therefore break the comparison. Most
 * cases are read whole, one byte at a time and split at every offset, and must give the same lines
 * each way. The last test covers the aspect helpers MendedAspectByte and AnnouncedAspect.
 */
#include "formats/program_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "program_stream_bytes.h"

namespace vidmend {
namespace {

using testing::Bytes;
using testing::ProgramStreamBytes;
using testing::VideoStreamBytes;

struct FoundHeaders : SequenceHeaderSink {
  void SequenceHeaderFound(const SequenceHeaderAt& header) override {
    headers.push_back(header);
  }
  std::vector<SequenceHeaderAt> headers;
};

// Gives one line per header, for example E0@51:23 720x576 for stream 0xE0 with aspect byte 0x23 at
// offset 51, plus " mpeg-1" for a header found in an MPEG-1 system stream, so one string
// comparison checks all these fields.
std::string Describe(const SequenceHeaderAt& h) {
  char text[80];
  std::snprintf(text, sizeof text, "%X@%llu:%02X %ux%u%s", h.streamId,
                static_cast<unsigned long long>(h.aspectOffset), h.aspectByte, h.width, h.height,
                h.mpeg1System ? " mpeg-1" : "");
  return text;
}

std::vector<std::string> Describe(const std::vector<SequenceHeaderAt>& headers) {
  std::vector<std::string> out;
  for (const SequenceHeaderAt& h : headers) out.push_back(Describe(h));
  return out;
}

// Feeds bytes in pieces that end at each of cuts.
std::vector<std::string> Read(const Bytes& bytes, std::vector<std::size_t> cuts = {},
                              ProgramStreamReader* reader = nullptr) {
  ProgramStreamReader own;
  if (reader == nullptr) reader = &own;
  FoundHeaders found;
  // The cuts must rise. Appending the end makes the last piece run to the end of the bytes, and a
  // cut at 0 or at the end yields an empty piece.
  cuts.push_back(bytes.size());
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    const std::size_t before = found.headers.size();
    // Each piece goes in with its own file offset, so a header straddling pieces must be carried
    // across calls.
    reader->Feed(from, std::span(bytes).subspan(from, cut - from), found);
    for (std::size_t i = before; i < found.headers.size(); ++i) {
      const SequenceHeaderAt& h = found.headers[i];
      // A header must be reported by the call whose piece holds its aspect byte, and with the byte
      // actually found at that offset.
      EXPECT_TRUE(h.aspectOffset >= from && h.aspectOffset < cut)
          << "found outside the buffer being fed: " << Describe(h);
      EXPECT_EQ(h.aspectByte, bytes[h.aspectOffset]);
    }
    from = cut;
  }
  return Describe(found.headers);
}

struct VideoOf {
  std::uint8_t streamId;
  const VideoStreamBytes* es;
  int width, height;
};

// Every header of the video streams whose aspect byte made it into stream,
// in file order.
std::vector<std::string> Expected(const ProgramStreamBytes& stream,
                                  const std::vector<VideoOf>& videos, bool mpeg1 = false) {
  // Turns each header's aspect index in its elementary stream into the file offset the builder
  // noted for that byte. An index past the noted offsets is a part of the stream never written,
  // and is skipped.
  std::vector<SequenceHeaderAt> headers;
  for (const VideoOf& v : videos) {
    const auto offsets = stream.esOffsets.find(v.streamId);
    if (offsets == stream.esOffsets.end()) continue;
    for (std::size_t index : v.es->aspectIndices) {
      if (index >= offsets->second.size()) continue;
      headers.push_back({offsets->second[index], v.es->bytes[index],
                         static_cast<std::uint16_t>(v.width),
                         static_cast<std::uint16_t>(v.height), v.streamId, mpeg1});
    }
  }
  std::sort(headers.begin(), headers.end(),
            [](const auto& a, const auto& b) { return a.aspectOffset < b.aspectOffset; });
  return Describe(headers);
}

// 0x2D, 0x02, 0x40 are how SequenceHeader packs 720 by 576, and a pack start code follows, so a
// scan for start codes inside the packet would find both.
Bytes LookAlike() {  // a sequence header where only the stream's lengths say it is none
  return {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x00, 0x00, 0x01, 0xBA, 0x44};
}

// Sixteen 0xFF stuffing bytes, then 0x0F, the MPEG-1 mark for a header without time stamps.
Bytes Mpeg1Stuffed() {  // the most stuffing an MPEG-1 PES header may hold
  Bytes header(16, 0xFF);
  header.push_back(0x0F);
  return header;
}

TEST(ProgramStream, FindsTheSequenceHeadersOfVideoAndNothingInOtherPackets) {
  VideoStreamBytes pal;
  pal.Picture(30).SequenceHeader(720, 576, 0x23).Picture(200).SequenceHeader(720, 576, 0x33)
      .Picture(100);
  VideoStreamBytes ntsc(9);
  ntsc.SequenceHeader(720, 480, 0x24).Picture(90).SequenceHeader(720, 480, 0x24).Picture(20);
  const std::vector<VideoOf> palOnly{{0xE0, &pal, 720, 576}};

  struct Case {
    const char* name;
    std::function<void(ProgramStreamBytes&)> build;
    std::vector<VideoOf> videos;
    bool mpeg1;
    std::int64_t firstPack;
    // How many times the reader must count losing the pack sync; rubbish before the first pack
    // adds none, since the rubbish case expects 1.
    std::uint64_t lostSync;
  };
  const Case cases[] = {
      {"audio, private, padding and a system header pass by their lengths",
       [&](ProgramStreamBytes& s) {
         // Audio (0xC0), private (0xBD, 0xBF) and padding (0xBE) packets each hold a look-alike
         // that must be passed by the packet length alone.
         s.Mpeg2Pack().SystemHeader().Packet(0xC0, LookAlike()).Packet(0xBD, LookAlike());
         s.Mpeg2Video(0xE0, pal, 150).Packet(0xBE, LookAlike()).Packet(0xBF, LookAlike());
         s.Mpeg2Pack(7).Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal)).EndCode();
       },
       palOnly, false, 0, 0},
      {"PES header data holding a look-alike",
       [&](ProgramStreamBytes& s) {
         // A header data length of 13 covers all 13 look-alike bytes, which stand where a time
         // stamp would and must not be read as video.
         Bytes header{0x81, 0x80, 13};
         for (std::uint8_t b : LookAlike()) header.push_back(b);
         s.Mpeg2Pack().Video(0xE0, pal, 100, header);
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal), 0);
       },
       palOnly, false, 0, 0},
      {"MPEG-1 packs with every kind of PES header",
       [&](ProgramStreamBytes& s) {
         // MPEG-1 headers of stuffing and 0x0F, a buffer size and one time stamp, two time stamps,
         // and the fully stuffed form; each must be skipped exactly to the first video byte.
         s.Mpeg1Pack().SystemHeader().Video(0xE0, pal, 20, {0xFF, 0xFF, 0x0F});
         s.Video(0xE0, pal, 20, {0x40, 0x20, 0x21, 0x00, 0x01, 0x00, 0x01});
         s.Packet(0xC0, LookAlike()).Mpeg1Pack();
         s.Video(0xE0, pal, 150, {0x31, 0x00, 0x01, 0x00, 0x01, 0x11, 0x00, 0x01, 0x00, 0x01});
         s.Mpeg1Pack().Video(0xE0, pal, s.VideoLeft(0xE0, pal), Mpeg1Stuffed());
       },
       palOnly, true, 0, 0},
      {"two video streams, each header split across its own packets",
       [&](ProgramStreamBytes& s) {
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, 34).Mpeg2Video(0xE2, ntsc, 3);
         s.Mpeg2Pack().Mpeg2Video(0xE2, ntsc, 100).Mpeg2Video(0xE0, pal, 210);
         s.Mpeg2Pack().Mpeg2Video(0xE2, ntsc, s.VideoLeft(0xE2, ntsc));
         s.Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal));
       },
       {{0xE0, &pal, 720, 576}, {0xE2, &ntsc, 720, 480}}, false, 0, 0},
      {"rubbish before the first pack and between packs",
       [&](ProgramStreamBytes& s) {
         s.Put({0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x00, 0x00, 0x00});
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, 100);
         // Rubbish ending in 00 00 01 runs straight into the next pack's 00 00 01 BA; that pack
         // must still be found, and this break is the one lost sync counted.
         s.Put({0x12, 0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x00, 0x00, 0x01});
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal));
       },
       palOnly, false, 11, 1},
      {"a pack of neither kind loses the sync until the next",
       [&](ProgramStreamBytes& s) {
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, 100);
         // 0x84 starts with the bits 10, which begin neither an MPEG-2 pack (01) nor an MPEG-1
         // pack (0010), so the 100 video bytes after it go unread; pal's second header lies later.
         s.Put({0x00, 0x00, 0x01, 0xBA, 0x84}).Mpeg2Video(0xE0, pal, 100);
         s.Mpeg2Pack().Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal));
       },
       palOnly, false, 0, 1},
      {"a video packet whose header is longer than the packet",
       [&](ProgramStreamBytes& s) {
         // Video packets of 4, 2, 3 and 0 bytes, each too short for the header its bytes begin;
         // none may yield a header or count as a lost sync.
         s.Mpeg2Pack().Put({0x00, 0x00, 0x01, 0xE0, 0x00, 0x04, 0x81, 0x80, 0x09, 0x21});
         s.Put({0x00, 0x00, 0x01, 0xE0, 0x00, 0x02, 0x81, 0x80});
         s.Put({0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0x55, 0x00, 0x00});
         s.Put({0x00, 0x00, 0x01, 0xE0, 0x00, 0x00}).Mpeg2Video(0xE0, pal, s.VideoLeft(0xE0, pal));
       },
       palOnly, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramStreamBytes stream;
    c.build(stream);
    ProgramStreamReader reader;
    const std::vector<std::string> expected = Expected(stream, c.videos, c.mpeg1);
    EXPECT_GE(expected.size(), 2u);
    EXPECT_EQ(Read(stream.bytes, {}, &reader), expected);
    EXPECT_EQ(reader.FirstPackOffset(), c.firstPack);
    EXPECT_EQ(reader.LostSyncCount(), c.lostSync);
    // One byte at a time finds the same.
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < stream.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Read(stream.bytes, everyByte), expected);
  }
}

TEST(ProgramStream, FindsAHeaderSplitAcrossPacketsPacksAndBuffersAtEveryByte) {
  for (bool mpeg1 : {false, true}) {
    for (std::size_t inFirst = 1; inFirst < 8; ++inFirst) {
      SCOPED_TRACE((mpeg1 ? "MPEG-1, " : "MPEG-2, ") + std::to_string(inFirst) +
                   " header bytes in the first packet");
      VideoStreamBytes es;
      es.Picture(40).SequenceHeader(704, 576, 0x23).Picture(60);
      // aspectIndices points 7 bytes past the header's 00 00 01 B3, so inFirst from 1 to 7 ends
      // the first packet anywhere from after the first code byte to just before the aspect byte.
      const std::size_t first = es.aspectIndices[0] - 7 + inFirst;
      ProgramStreamBytes s;
      const auto pack = [&] { mpeg1 ? s.Mpeg1Pack() : s.Mpeg2Pack(2); };
      const auto video = [&](std::size_t size) {
        mpeg1 ? s.Video(0xE0, es, size, {0x21, 0x00, 0x01, 0x00, 0x01}) : s.Mpeg2Video(0xE0, es, size);
      };
      pack();
      video(first);
      // An audio look-alike, 9 padding bytes and a new pack come between the two halves, and the
      // half-read header must survive them.
      s.Packet(0xC0, LookAlike()).Packet(0xBE, Bytes(9, 0xFF));
      pack();
      video(s.VideoLeft(0xE0, es));
      const std::vector<std::string> expected = Expected(s, {{0xE0, &es, 704, 576}}, mpeg1);
      ASSERT_EQ(expected.size(), 1u);
      for (std::size_t cut = 0; cut <= s.bytes.size(); ++cut) {
        ASSERT_EQ(Read(s.bytes, {cut}), expected) << "buffers split at " << cut;
      }
    }
  }
}

// A video packet whose length runs on past the next pack, with the fields of a
// header running into the pack's start code: what is found is the same
// however the bytes are cut, and a header whose aspect byte lies in the
// code's prefix announces no aspect, so that no mending touches the pack.
TEST(ProgramStream, FindsTheSameWhereAHeaderRunsIntoAPackAtEveryCut) {
  const std::vector<Bytes> fieldsBeforePack = {
      {},                        // the pack's code ends within the fields: no header
      {0x2D},                    // the aspect byte is the prefix's 01
      {0x2D, 0x00},              // ... its second 00
      {0x2D, 0x00, 0x40},        // ... its first 00
      {0x2D, 0x02, 0x40, 0x23},  // a whole header before the pack
  };
  for (const Bytes& fields : fieldsBeforePack) {
    SCOPED_TRACE(::testing::PrintToString(fields));
    VideoStreamBytes es;
    es.Picture(20).SequenceHeader(704, 576, 0x23).Picture(20);
    ProgramStreamBytes s;
    // The packet claims 0x07DA = 2010 bytes, far past the pack that follows, and has no header
    // data, so the sequence start code is its first video byte.
    s.Mpeg2Pack().Put({0x00, 0x00, 0x01, 0xE0, 0x07, 0xDA, 0x81, 0x80, 0x00});
    s.Put({0x00, 0x00, 0x01, 0xB3});
    const std::size_t aspectOffset = s.bytes.size() + 3;
    s.bytes.insert(s.bytes.end(), fields.begin(), fields.end());
    s.Mpeg2Pack().Mpeg2Video(0xE0, es, s.VideoLeft(0xE0, es));

    const std::vector<std::string> whole = Read(s.bytes);
    const std::string afterPack = Expected(s, {{0xE0, &es, 704, 576}}).back();
    if (fields.empty()) {
      EXPECT_EQ(whole, std::vector<std::string>{afterPack});
    } else {
      ASSERT_EQ(whole.size(), 2u);
      EXPECT_EQ(whole[0].substr(0, whole[0].find(':')), "E0@" + std::to_string(aspectOffset));
      // With fewer than 4 field bytes, the aspect byte is a 00 or 01 of the pack code, whose high
      // nibble announces no aspect; with 4 it is 0x23.
      EXPECT_EQ(AnnouncedAspect(s.bytes[aspectOffset]) == DisplayAspect::Unknown,
                fields.size() < 4);
      EXPECT_EQ(whole[1], afterPack);
    }
    for (std::size_t cut = 0; cut <= s.bytes.size(); ++cut) {
      ASSERT_EQ(Read(s.bytes, {cut}), whole) << "buffers split at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < s.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Read(s.bytes, everyByte), whole);
  }
}

TEST(ProgramStream, StartsAfreshWhereAFeedDoesNotFollowOn) {
  VideoStreamBytes es;
  es.Picture(40).SequenceHeader(720, 576, 0x23).Picture(60).SequenceHeader(720, 576, 0x33)
      .Picture(10);
  ProgramStreamBytes s;
  // The first packet stops 3 bytes short of the first aspect byte, inside that sequence header,
  // and the first feed ends there.
  s.Mpeg2Pack().Mpeg2Video(0xE0, es, es.aspectIndices[0] - 3);
  const std::size_t gapFrom = s.bytes.size();
  s.Mpeg2Pack().Mpeg2Video(0xE0, es, 20);
  // The second feed starts 10 bytes before the end of the second packet's video, an offset that
  // does not follow on from the first feed.
  const std::size_t gapTo = s.bytes.size() - 10;
  s.Mpeg2Pack().Mpeg2Video(0xE0, es, s.VideoLeft(0xE0, es));

  ProgramStreamReader reader;
  FoundHeaders found;
  reader.Feed(0, std::span(s.bytes).first(gapFrom), found);
  reader.Feed(gapTo, std::span(s.bytes).subspan(gapTo), found);
  // The header cut by the gap is lost; the one after the next pack is found.
  EXPECT_EQ(Describe(found.headers),
            std::vector<std::string>{Expected(s, {{0xE0, &es, 720, 576}}).back()});
}

TEST(ProgramStream, FindsNothingWithoutPacks) {
  VideoStreamBytes es;
  es.SequenceHeader(720, 576, 0x23).Picture(3000).SequenceHeader(720, 576, 0x23);
  Bytes zeros(5000, 0);
  // The bare elementary stream holds two real headers, so only the lack of pack start codes keeps
  // them unreported.
  for (const Bytes& bytes : {es.bytes, zeros, Bytes{}}) {
    ProgramStreamReader reader;
    EXPECT_TRUE(Read(bytes, {}, &reader).empty());
    EXPECT_EQ(reader.FirstPackOffset(), -1);
    EXPECT_EQ(reader.PackCount(), 0u);
  }
}

TEST(DisplayAspect, ChangesOnlyTheAspectNibbleOfA4By3Or16By9Header) {
  struct Case {
    std::uint8_t before;
    DisplayAspect wanted;
    bool mpeg1;
    int after;  // -1: stays
  };
  // The aspect code is the high nibble: 2 is 4:3 and 3 is 16:9. Only a 2-to-3 or 3-to-2 swap is
  // made, and it keeps the low nibble, as 0x2F to 0x3F shows. Codes 0, 1, 4 and F, an Unknown
  // wanted aspect and a header in an MPEG-1 system stream all leave the byte alone.
  const Case cases[] = {
      {0x23, DisplayAspect::SixteenByNine, false, 0x33},
      {0x2F, DisplayAspect::SixteenByNine, false, 0x3F},
      {0x34, DisplayAspect::FourByThree, false, 0x24},
      {0x33, DisplayAspect::SixteenByNine, false, -1},
      {0x23, DisplayAspect::FourByThree, false, -1},
      {0x23, DisplayAspect::Unknown, false, -1},
      {0x33, DisplayAspect::Unknown, false, -1},
      {0x13, DisplayAspect::SixteenByNine, false, -1},  // square pixels
      {0x43, DisplayAspect::FourByThree, false, -1},    // 2.21:1
      {0x03, DisplayAspect::SixteenByNine, false, -1},
      {0xF3, DisplayAspect::FourByThree, false, -1},
      {0x23, DisplayAspect::SixteenByNine, true, -1},   // MPEG-1 video
  };
  for (const Case& c : cases) {
    SequenceHeaderAt header;
    header.aspectByte = c.before;
    header.mpeg1System = c.mpeg1;
    const std::optional<std::uint8_t> after = MendedAspectByte(header, c.wanted);
    EXPECT_EQ(after ? int{*after} : -1, c.after)
        << std::hex << int{c.before} << " to " << AspectName(c.wanted);
  }
  // Only the high nibble counts, so 0x35 still announces 16:9 and 0x13 announces nothing.
  EXPECT_EQ(AnnouncedAspect(0x23), DisplayAspect::FourByThree);
  EXPECT_EQ(AnnouncedAspect(0x35), DisplayAspect::SixteenByNine);
  EXPECT_EQ(AnnouncedAspect(0x13), DisplayAspect::Unknown);
}

}  // namespace
}  // namespace vidmend
