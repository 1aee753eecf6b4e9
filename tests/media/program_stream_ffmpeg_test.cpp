/*
 * Checks the program stream reader against ffmpeg on MPEG-1 and MPEG-2 streams that ffmpeg makes
 * once per suite. The first test feeds each file in odd-sized buffers and requires the sequence
 * headers found to match, in order, those in ffmpeg's demuxed video elementary stream. It also
 * requires each reported aspect offset to point at that header's aspect byte. The second test
 * writes MendedAspectByte at those offsets; ffprobe must then show 16:9, and framemd5 must show
 * every decoded picture unchanged. The fixtures live in one static ScratchFolder created in
 * SetUpTestSuite and deleted in TearDownTestSuite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/display_ratio.h"
#include "media_tools.h"
#include "formats/program_stream.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// Streams that ffmpeg makes: the video of a test pattern with a short GOP,
// and a tone.
struct Fixture {
  const char* name;
  const char* size;
  const char* rate;
  const char* output;  // codecs and container
  bool splitHeaders;   // packets small enough to split sequence headers
  bool mpeg1;
};

const Fixture kFixtures[] = {
    {"pal.vob", "720x576", "25", "-c:v mpeg2video -aspect 4:3 -c:a mp2 -f vob", false, false},
    {"ntsc.vob", "720x480", "30000/1001", "-c:v mpeg2video -aspect 4:3 -c:a ac3 -f vob", false,
     false},
    {"small-packets.vob", "720x576", "25",
     "-c:v mpeg2video -aspect 4:3 -c:a mp2 -f vob -packetsize 64", true, false},
    {"system.mpg", "352x288", "25", "-c:v mpeg1video -c:a mp2 -f mpeg", false, true},
};

void Make(const ScratchFolder& folder, const Fixture& f) {
  const std::string path = folder / f.name;
  // -t 2 limits the output to two seconds, and -g 12 starts a GOP every 12 pictures, which is what
  // the later count of at least four headers relies on.
  Output(std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=") + f.size + ":rate=" +
         f.rate + " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -g 12 " + f.output +
         " " + Quoted(path));
}

struct FoundHeaders : SequenceHeaderSink {
  // Headers are collected in the order the reader reports them.
  void SequenceHeaderFound(const SequenceHeaderAt& header) override {
    headers.push_back(header);
  }
  std::vector<SequenceHeaderAt> headers;
};

// The headers the reader finds, fed in buffers of an odd size so that some
// end inside a header.
std::vector<SequenceHeaderAt> ReadStream(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kBuffer = 4093;
  ProgramStreamReader reader;
  FoundHeaders found;
  for (std::size_t at = 0; at < bytes.size(); at += kBuffer) {
    // The absolute offset at is passed with each slice, so reported offsets index the whole file;
    // the last slice is shortened by the min.
    reader.Feed(at, std::span(bytes).subspan(at, std::min(kBuffer, bytes.size() - at)), found);
  }
  return found.headers;
}

std::string Describe(int width, int height, int aspectByte) {
  char text[32];
  // Example: 720x576 with aspect code 2 (4:3) and frame_rate_code 3 (25) in one byte gives
  // "720x576:23".
  std::snprintf(text, sizeof text, "%dx%d:%02X", width, height, aspectByte);
  return text;
}

// The sequence headers of the video as ffmpeg demuxes it: its elementary
// stream copied out, in which every 00 00 01 B3 begins one.
std::vector<std::string> HeadersPerFfmpeg(const ScratchFolder& folder, const std::string& path,
                                          bool mpeg1) {
  const std::string es = folder / "video.es";
  Output("ffmpeg -v error -y -i " + Quoted(path) + " -map 0:v -c copy -f " +
         (mpeg1 ? "mpeg1video " : "mpeg2video ") + Quoted(es));
  const std::vector<std::uint8_t> b = ReadBytes(es);
  std::vector<std::string> headers;
  // i + 8 <= size requires the aspect byte at i + 7 to be present.
  for (std::size_t i = 0; i + 8 <= b.size(); ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == 0xB3) {
      // Width is 12 bits from byte 4 and the high nibble of byte 5; height is the low nibble of
      // byte 5 and byte 6. Example: 2D 02 40 gives 0x2D0 = 720 and 0x240 = 576.
      headers.push_back(Describe(b[i + 4] << 4 | b[i + 5] >> 4, (b[i + 5] & 0x0F) << 8 | b[i + 6],
                                 b[i + 7]));
    }
  }
  return headers;
}

std::string Probe(const std::string& path, const char* entry) {
  std::string value = Output(std::string("ffprobe -v error -select_streams v:0 -show_entries ") +
                             "stream=" + entry + " -of default=nw=1:nk=1 " + Quoted(path));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The checksum of every decoded picture, without the header lines.
std::string PictureChecksums(const std::string& path) {
  std::string lines = Output("ffmpeg -v error -i " + Quoted(path) + " -map 0:v -f framemd5 -");
  std::string pictures;
  std::size_t from = 0;
  while (from < lines.size()) {
    // The last line may lack a newline; find then returns npos, which min clamps to the text's
    // size.
    const std::size_t end = std::min(lines.find('\n', from), lines.size());
    // Lines starting with '#' are framemd5's header, so only per-picture lines are compared.
    if (lines[from] != '#') pictures += lines.substr(from, end - from + 1);
    from = end + 1;
  }
  return pictures;
}

// The fixtures are made once for the tests of this file.
class ProgramStreamAgainstFfmpeg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Allocated in SetUpTestSuite so the folder and its fixtures outlast every test of the suite;
    // folder_ is null outside it.
    folder_ = new ScratchFolder;
    for (const Fixture& f : kFixtures) Make(*folder_, f);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static const ScratchFolder& folder() { return *folder_; }
  static std::string PathOf(const Fixture& f) { return *folder_ / f.name; }

 private:
  static ScratchFolder* folder_;
};
ScratchFolder* ProgramStreamAgainstFfmpeg::folder_ = nullptr;

TEST_F(ProgramStreamAgainstFfmpeg, FindsExactlyTheSequenceHeadersFfmpegDemuxes) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = PathOf(f);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    const std::vector<SequenceHeaderAt> found = ReadStream(bytes);

    std::vector<std::string> ours;
    std::size_t split = 0;
    for (const SequenceHeaderAt& h : found) {
      ours.push_back(Describe(h.width, h.height, h.aspectByte));
      EXPECT_EQ(h.mpeg1System, f.mpeg1);
      // at() throws if a reported offset lies beyond the file.
      EXPECT_EQ(bytes.at(h.aspectOffset), h.aspectByte);
      // The aspect byte is seven bytes after 00 00 01 B3 (four code bytes, then three of size). If
      // those bytes do not directly precede it, a pack or PES header came between, so the header
      // was split.
      const bool whole = h.aspectOffset >= 7 && bytes[h.aspectOffset - 7] == 0 &&
                         bytes[h.aspectOffset - 6] == 0 && bytes[h.aspectOffset - 5] == 1 &&
                         bytes[h.aspectOffset - 4] == 0xB3;
      if (!whole) ++split;
    }
    const std::vector<std::string> theirs = HeadersPerFfmpeg(folder(), path, f.mpeg1);
    EXPECT_GE(theirs.size(), 4u) << "a GOP of 12 in 2 seconds";
    EXPECT_EQ(ours, theirs);
    if (f.splitHeaders) {
      EXPECT_GT(split, 0u) << "no header is split across packets";
    }

    const std::string size = Probe(path, "width") + "x" + Probe(path, "height");
    EXPECT_EQ(size, f.size);
    // Every header's description must begin with the size ffprobe reports.
    for (const std::string& h : ours) EXPECT_EQ(h.substr(0, size.size()), size);
  }
}

// Setting each header's aspect to 16:9 is what players read, and changes no
// picture.
TEST_F(ProgramStreamAgainstFfmpeg, MendedAspectIsShownAndNoPictureChanges) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = PathOf(f);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    const std::vector<std::uint8_t> before = bytes;
    std::size_t mended = 0;
    for (const SequenceHeaderAt& h : ReadStream(bytes)) {
      // Where MendedAspectByte gives no byte, that header is left as it is.
      if (const auto byte = MendedAspectByte(h, DisplayAspect::SixteenByNine)) {
        bytes[h.aspectOffset] = *byte;
        ++mended;
      }
    }
    std::size_t changed = 0;
    // changed equals mended only if each write altered a distinct byte and nothing else in the
    // file moved.
    for (std::size_t i = 0; i < bytes.size(); ++i) changed += bytes[i] != before[i];
    EXPECT_EQ(changed, mended);

    const std::string mendedPath = folder() / (std::string("mended-") + f.name);
    WriteBytes(mendedPath, bytes);
    if (f.mpeg1) {
      EXPECT_EQ(mended, 0u) << "MPEG-1 video counts aspect otherwise";
      continue;
    }
    EXPECT_GT(mended, 0u);
    // The original is checked too, so the 16:9 below comes from the mend and not from the fixture.
    EXPECT_EQ(Probe(path, "display_aspect_ratio"), "4:3");
    EXPECT_EQ(Probe(mendedPath, "display_aspect_ratio"), "16:9");
    // framemd5 hashes decoded pictures, so equal checksums show the aspect change left every
    // picture intact.
    EXPECT_EQ(PictureChecksums(mendedPath), PictureChecksums(path));
  }
}

}  // namespace
}  // namespace vidmend
