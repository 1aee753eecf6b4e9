// The copy pass over recordings with sidecars: the time that names and dates
// each copy, and the aspect of its sequence headers.
#include <gtest/gtest.h>

#include <string>

#include "card_pass.h"
#include "card_recording.h"
#include "movie_sidecar_bytes.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

using SidecarCopy = CardPass;

// Byte builders fill host files through this, and copies are compared as text.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

constexpr std::int64_t kFileTime = 1246095230;  // 2009-06-27 09:33:50, as the sidecar's
// Three days is beyond any zone slack, so the copy's name shows which time was used: 20090627 for
// the sidecar, 20090630 for the file.
constexpr std::int64_t kThreeDaysLater = kFileTime + 3 * 86400;

TEST_F(SidecarCopy, TheTimeNamesAndDatesTheCopyAsChosen) {
  struct Case {
    const char* name;
    TimeFrom mode;
    std::int64_t fileTime;
    SidecarFields sidecar;
    bool hasSidecar;
    const char* copyName;
    std::int64_t copyTime;  // the source's own is 4242
    const char* note;
  };
  SidecarFields shortFile;
  shortFile.size = 300;
  shortFile.sizeField = 512;
  // Only the milliseconds field is set here, and the expected name and time move together:
  // 09:33:50 less 43 seconds is 09:33:07, the name used.
  SidecarFields secondsAgo;
  secondsAgo.milliseconds = 7'999;
  // When the file time is used, the name comes from it but the creation time stays the source's
  // own 4242, not the three-days-later file time.
  const Case cases[] = {
      {"agreeing card", TimeFrom::Auto, kFileTime, {}, true, "20090627-093350.mpg", kFileTime, ""},
      {"after a file manager", TimeFrom::Auto, kThreeDaysLater, {}, true, "20090627-093350.mpg",
       kFileTime, "time from MOV001.MOI; file time differs by 3 days"},
      {"the seconds of the camera", TimeFrom::Auto, kFileTime, secondsAgo, true,
       "20090627-093307.mpg", kFileTime - 43, ""},
      {"file time asked for", TimeFrom::File, kThreeDaysLater, {}, true, "20090630-093350.mpg",
       4242, ""},
      {"sidecar not valid", TimeFrom::Auto, kThreeDaysLater, shortFile, true,
       "20090630-093350.mpg", 4242, "MOV001.MOI ignored: size field 512, file 300 bytes"},
      {"no sidecar", TimeFrom::Auto, kThreeDaysLater, {}, false, "20090630-093350.mpg", 4242, ""},
      {"no sidecar, sidecar asked for", TimeFrom::Sidecar, kThreeDaysLater, {}, false,
       "20090630-093350.mpg", 4242, "no sidecar: time from the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost host;
    AddCardAndOut(host);
    ScriptedUser watcher;
    host.AddFile("/card/MOV001.MPG", "recording", c.fileTime, 4242);
    // The sidecar shares the recording's stem with a .MOI extension; it is added only when the
    // case has one.
    if (c.hasSidecar) host.AddFile("/card/MOV001.MOI", Text(SidecarBytes(c.sidecar)));
    CopyOptions chosen = options;
    chosen.timeFrom = c.mode;
    ASSERT_TRUE(CopyDirectory(Host{host, watcher}, chosen));

    const std::string copy = std::string("/out/") + c.copyName;
    // On failure, the message prints how many copies were committed, which helps find a copy made
    // under another name.
    ASSERT_TRUE(host.nodes.count(copy)) << "copies: " << host.CallsOf("CommitTarget").size();
    EXPECT_EQ(host.Bytes(copy), "recording");
    EXPECT_EQ(host.nodes.at(copy).creationTime, c.copyTime);
    // The sidecar is not reported as a recording of its own, so each run gives exactly one report.
    ASSERT_EQ(watcher.reports.size(), 1u);
    EXPECT_EQ(watcher.reports[0].timeNote, c.note);
    EXPECT_TRUE(watcher.reports[0].creationTimeSet);
    EXPECT_TRUE(watcher.prompts.empty());
  }
}

TEST_F(SidecarCopy, SidecarsAreNeverCopiedAndAnyCaseIsFound) {
  // The two names differ in case from each other and from the other tests. The copy is still named
  // from the sidecar rather than from the file time three days later, and only the recording is
  // committed.
  files.AddFile("/card/mov001.mpg", "recording", kThreeDaysLater);
  files.AddFile("/card/MOV001.moi", Text(SidecarBytes({})));
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.CallsOf("CommitTarget"), std::vector<std::string>{"/out/20090627-093350.mpg"});
}

// The aspect is mended after the fixed-place correction, counted once however
// often the copy is started again.
TEST_F(SidecarCopy, HeadersTakeTheSidecarsAspectCountedOnceThroughRetries) {
  struct Case {
    const char* name;
    std::uint8_t sidecarFormat;
    std::optional<DisplayAspect> forced;
    Display display;
    std::uint8_t aspectBefore;
    std::uint8_t aspectAfter;
    const char* note;
  };
  const Case cases[] = {
      {"16:9 filmed, 4:3 announced", 0x54, {}, Display::none, 0x23, 0x33,
       "aspect 4:3->16:9 in 4 headers"},
      {"4:3 filmed, 16:9 announced", 0x50, {}, Display::none, 0x33, 0x23,
       "aspect 16:9->4:3 in 4 headers"},
      {"forced over the sidecar", 0x50, DisplayAspect::SixteenByNine, Display::none, 0x23, 0x33,
       "aspect 4:3->16:9 in 4 headers"},
      {"unknown aspect", 0x57, {}, Display::none, 0x23, 0x23, "aspect unknown: nothing changed"},
      {"the correction's 16:9 is kept", 0x50, {}, Display::w540, 0x23, 0x33,
       "16:9 kept in 4 headers of the camcorder's wide-screen packs, not set to 4:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost host;
    AddCardAndOut(host);
    // The 4 passed here matches the "4 headers" counted in the expected notes.
    const Bytes recording = CardRecording(4, 704, c.display, c.aspectBefore);
    host.AddFile("/card/MOV001.MPG", Text(recording));
    SidecarFields fields;
    fields.videoFormat = c.sidecarFormat;
    host.AddFile("/card/MOV001.MOI", Text(SidecarBytes(fields)));
    host.readLimit = 3000;  // headers met across reads
    // The first write of the copy fails with error 28, and the single Retry answer restarts it;
    // the note must still count 4 headers, not 8.
    host.FailOn("Write", "/out/20090627-093350.mpg", {28});
    ScriptedUser watcher;
    watcher.answers = {PromptAnswer::Retry};
    CopyOptions chosen = options;
    chosen.forcedAspect = c.forced;
    ASSERT_TRUE(CopyDirectory(Host{host, watcher}, chosen));

    const std::string copy = host.Bytes("/out/20090627-093350.mpg");
    ASSERT_EQ(copy.size(), recording.size());
    // In every block, the byte at kCorrectedAspectByte must hold aspectAfter. Other bytes are
    // compared with the source only when no display width is set, because with w540 the
    // fixed-place correction rewrites them too.
    for (std::size_t i = 0; i < copy.size(); ++i) {
      const std::size_t inBlock = i % kBlockSize;
      if (inBlock == kCorrectedAspectByte) {
        ASSERT_EQ(static_cast<std::uint8_t>(copy[i]), c.aspectAfter) << "block " << i / kBlockSize;
      } else if (c.display == Display::none) {
        ASSERT_EQ(static_cast<std::uint8_t>(copy[i]), recording[i]) << "byte " << i;
      }
    }
    // The retry must not add a second report.
    ASSERT_EQ(watcher.reports.size(), 1u);
    EXPECT_EQ(watcher.reports[0].aspectNote, c.note);
  }
}

// A card imported again: the copy made with its aspect mended is found home.
TEST_F(SidecarCopy, ASecondPassFindsTheMendedCopyAlreadyHome) {
  files.AddFile("/card/MOV001.MPG", Text(CardRecording(3, 704, Display::none, 0x23)));
  files.AddFile("/card/MOV001.MOI", Text(SidecarBytes({})));
  ASSERT_TRUE(Run());
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].aspectNote, "aspect 4:3->16:9 in 3 headers");
  // The second run must recognise the copy as already made even though its bytes differ from the
  // source by the mended aspect, and it must ask nothing.
  ASSERT_TRUE(Run());
  EXPECT_EQ(user.alreadyCopied,
            std::vector<std::string>{"/card/MOV001.MPG = /out/20090627-093350.mpg"});
  EXPECT_TRUE(user.prompts.empty());
}

TEST_F(SidecarCopy, WithoutSidecarOrWhereNoProgramStreamNothingOfTheAspectChanges) {
  // A header that a sidecar would change, on a recording with no sidecar, so its copy must match
  // the source byte for byte.
  const Bytes wide = CardRecording(3, 704, Display::none, 0x23);
  // No sidecar: copied as ever.
  files.AddFile("/card/MOV001.MPG", Text(wide), kFileTime);
  // A sidecar, but no pack in the first 64 KiB.
  Bytes late(64 * 1024, 0xFF);
  // The recording starts only after 64 KiB of 0xFF filler, so no pack lies in the first 64 KiB and
  // the aspect stays as it is despite the sidecar.
  late.insert(late.end(), wide.begin(), wide.end());
  files.AddFile("/card/MOV002.MPG", Text(late), kFileTime + 60);
  SidecarFields fields;
  // Minute 34 names the second copy 093450, one minute after the first, so the two copies do not
  // share a name.
  fields.minute = 34;
  files.AddFile("/card/MOV002.MOI", Text(SidecarBytes(fields)));
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes("/out/20090627-093350.mpg"), Text(wide));
  EXPECT_EQ(files.Bytes("/out/20090627-093450.mpg"), Text(late));
  ASSERT_EQ(user.reports.size(), 2u);
  EXPECT_EQ(user.reports[0].aspectNote, "");
  EXPECT_EQ(user.reports[1].aspectNote, "");
}

}  // namespace
}  // namespace vidmend::testing
