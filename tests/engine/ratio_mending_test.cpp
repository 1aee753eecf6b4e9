/*
 * Tests AspectMending inside a copy loop rebuilt by Copy. Each chunk of a recording is first
 * corrected block by block with PlanCorrection. It is then passed to Mend together with the file
 * offsets of the aspect bytes that correction set. The cases check the final aspect bytes, the
 * counts and summary, that no other byte changes except the display correction's, and that chunk
 * size changes nothing.
 */
#include "formats/ratio_mending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/picture_format.h"
#include "card_recording.h"
#include "program_stream_bytes.h"

namespace vidmend {
namespace {

using testing::Bytes;
using testing::ProgramStreamBytes;
using testing::CardRecording;
using testing::Display;

struct Copied {
  Bytes bytes;
  AspectCounts counts;
  std::string summary;
};

// The copy loop: chunks of whole blocks, each block corrected, then the
// aspect of the chunk mended, told which aspect bytes the correction set.
Copied Copy(const Bytes& source, DisplayAspect wanted, std::size_t chunk) {
  // Corrections and mending change the copy in place, so source stays the reference for unchanged
  // bytes.
  Copied copy{source, {}, {}};
  AspectMending mending(wanted);
  // The last chunk may be short. With chunks below a block, PlanCorrection only sees that chunk's
  // part of each block.
  for (std::size_t at = 0; at < copy.bytes.size(); at += chunk) {
    const std::size_t size = std::min(chunk, copy.bytes.size() - at);
    std::vector<std::uint64_t> setByCorrection;
    for (std::size_t block = at; block < at + size; block += kBlockSize) {
      std::uint8_t* data = copy.bytes.data() + block;
      const BlockCorrection plan = PlanCorrection(data, std::min(kBlockSize, at + size - block));
      for (std::size_t r = 0; r < plan.runCount; ++r) {
        for (std::size_t j = 0; j < plan.runs[r].length; ++j) {
          data[plan.runs[r].offset + j] = plan.runs[r].bytes[j];
        }
      }
      if (plan.kind == BlockKind::Display540Aspect) {
        // Kept as a file offset, in the same terms as the at passed to Mend.
        setByCorrection.push_back(block + plan.runs[0].offset);  // the aspect change comes first
      }
    }
    // Mend runs after the chunk's corrections, so it sees the bytes they wrote.
    mending.Mend(at, std::span(copy.bytes).subspan(at, size), setByCorrection);
  }
  copy.counts = mending.Counts();
  copy.summary = mending.Summary();
  return copy;
}

TEST(AspectMending, SetsEveryHeaderToTheFilmedAspectAfterTheFixedPlaceCorrection) {
  constexpr int kPacks = 5;
  struct Case {
    const char* name;
    int width;
    Display display;
    std::uint8_t aspectBefore;
    DisplayAspect wanted;
    std::uint8_t aspectAfter;
    const char* summary;
  };
  const Case cases[] = {
      {"720 display, 4:3 filmed 16:9", 704, Display::w720, 0x23, DisplayAspect::SixteenByNine,
       0x33, "aspect 4:3->16:9 in 5 headers"},
      {"540 display, set to 16:9 by the correction, filmed 16:9", 704, Display::w540, 0x23,
       DisplayAspect::SixteenByNine, 0x33, ""},
      {"540 display, set to 16:9 by the correction, sidecar says 4:3", 704, Display::w540, 0x23,
       DisplayAspect::FourByThree, 0x33,
       "16:9 kept in 5 headers of the camcorder's wide-screen packs, not set to 4:3"},
      {"16:9 filmed 4:3", 720, Display::none, 0x33, DisplayAspect::FourByThree, 0x23,
       "aspect 16:9->4:3 in 5 headers"},
      {"aspect unknown", 720, Display::none, 0x23, DisplayAspect::Unknown, 0x23,
       "aspect unknown: nothing changed"},
      {"square pixels stay", 720, Display::none, 0x13, DisplayAspect::SixteenByNine, 0x13, ""},
  };
  for (const Case& c : cases) {
    // In the 540 cases the correction has already set 16:9. A wanted 16:9 gives an empty summary,
    // and a wanted 4:3 keeps 16:9 and says so.
    const Bytes source = CardRecording(kPacks, c.width, c.display, c.aspectBefore);
    ASSERT_EQ(source.size(), kPacks * kBlockSize);
    // One block, three blocks (5 packs leave a last chunk of 2) and 1 MiB, which takes all 5
    // blocks at once.
    for (std::size_t chunk : {kBlockSize, 3 * kBlockSize, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const Copied copy = Copy(source, c.wanted, chunk);
      EXPECT_EQ(copy.summary, c.summary);
      EXPECT_EQ(copy.counts.headers, std::uint64_t{kPacks});
      EXPECT_EQ(copy.counts.width, c.width);
      EXPECT_EQ(copy.counts.height, 576);
      for (std::size_t i = 0; i < source.size(); ++i) {
        const std::size_t inBlock = i % kBlockSize;
        // Offset 43 holds each block's aspect byte. Only 130 and 131 may also change, and only
        // when a display correction applies.
        if (inBlock == 43) {
          ASSERT_EQ(copy.bytes[i], c.aspectAfter) << "aspect byte of block " << i / kBlockSize;
        } else if (c.display == Display::none || (inBlock != 130 && inBlock != 131)) {
          ASSERT_EQ(copy.bytes[i], source[i]) << "byte " << i;
        }
      }
    }
  }
}

TEST(AspectMending, CountsWhatTheHeadersAnnouncedAsMet) {
  Bytes recording = CardRecording(2, 720, Display::none, 0x23);
  const Bytes wide = CardRecording(3, 720, Display::none, 0x33);
  recording.insert(recording.end(), wide.begin(), wide.end());
  const Copied copy = Copy(recording, DisplayAspect::SixteenByNine, kBlockSize);
  // The counts hold what the headers announced before mending: 2 at 4:3 and 3 at 16:9, and only
  // the 2 at 4:3 are mended.
  EXPECT_EQ(copy.counts.fourByThree, 2u);
  EXPECT_EQ(copy.counts.sixteenByNine, 3u);
  EXPECT_EQ(copy.counts.otherAspect, 0u);
  EXPECT_EQ(copy.counts.mended, 2u);
  EXPECT_EQ(copy.summary, "aspect 4:3->16:9 in 2 headers");
}

// A video packet whose length says it runs on past the next pack header ends
// at that header: what lies beyond it is read as the packs it is, and the
// aspect is never set in an audio or private stream's bytes that look like a
// sequence header, whatever the buffers the stream comes in.
TEST(AspectMending, VideoPacketThatRunsPastItsPackEndsThere) {
  const Bytes header{0x81, 0x80, 0x05, 0x21, 0x21, 0x21, 0x21, 0x21};
  testing::VideoStreamBytes lying;
  lying.SequenceHeader(720, 576, 0x23);
  lying.Picture(100);
  testing::VideoStreamBytes next;
  next.SequenceHeader(720, 576, 0x23);
  next.Picture(100);
  const Bytes lookalike{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x11, 0x22};

  ProgramStreamBytes s;
  s.Mpeg2Pack();
  const std::size_t lengthAt = s.bytes.size() + 4;
  s.Video(0xE0, lying, lying.bytes.size(), header);
  // The length claims 300 bytes beyond the packet's data, which reaches past all that follows.
  const std::size_t length = header.size() + lying.bytes.size() + 300;  // 300 more than it holds
  s.bytes[lengthAt] = static_cast<std::uint8_t>(length >> 8);
  s.bytes[lengthAt + 1] = static_cast<std::uint8_t>(length & 0xFF);
  s.Mpeg2Pack();
  const std::size_t othersStart = s.bytes.size();
  s.Packet(0xC0, lookalike).Packet(0xBD, lookalike);
  const std::size_t othersEnd = s.bytes.size();
  s.Mpeg2Pack().Video(0xE1, next, next.bytes.size(), header);

  // Whole file, one block, 7 bytes and 1 byte per chunk, so the pack ending the over-long packet
  // also falls across chunk borders.
  for (const std::size_t chunk : {s.bytes.size(), kBlockSize, std::size_t{7}, std::size_t{1}}) {
    SCOPED_TRACE(chunk);
    const Copied copy = Copy(s.bytes, DisplayAspect::SixteenByNine, chunk);
    EXPECT_TRUE(std::equal(copy.bytes.begin() + othersStart, copy.bytes.begin() + othersEnd,
                           s.bytes.begin() + othersStart))
        << "an audio or private stream was changed";
    // Only the two real headers are counted and mended: the one in the over-long packet and the
    // one in stream 0xE1.
    EXPECT_EQ(copy.counts.headers, 2u);
    EXPECT_EQ(copy.counts.mended, 2u);
  }
}

}  // namespace
}  // namespace vidmend
