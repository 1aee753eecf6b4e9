// The copy pass over an AVCHD card's STREAM folder: the camera's clock in
// each stream names and dates its copy, and the shots that the playlist joins
// across files are copied as one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_pass.h"
#include "formats/camera_clock.h"
#include "hd_stream_bytes.h"
#include "play_list_bytes.h"
#include "stream_clock.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

// The STREAM folder sits four folders below /card, which is why the fixture copies from
// sub-folders.
constexpr char kStream[] = "/card/PRIVATE/AVCHD/BDMV/STREAM/";
constexpr char kPlayLists[] = "/card/PRIVATE/AVCHD/BDMV/PLAYLIST/";
constexpr std::int64_t kCopiedLater = 1400000000;  // 2014-05-13, a file manager's copy
// The time the camera's file system gave the clips, within a minute of its clock.
const std::int64_t kOnCard = SecondsFromCalendar({2014, 5, 21, 10, 15, 0});

// One char per byte, so a built stream compares directly with a fake file's contents.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A recording whose camera clock reads 2014-05-21 10:15:SS (zone +09:00), or
// none; salt makes each one's bytes its own.
std::string Recording(std::optional<int> second, int salt, std::size_t packetSize = 192) {
  H264StreamBytes es(static_cast<std::uint32_t>(salt));
  std::vector<Bytes> sei;
  // Without a second no clock SEI is written, so the stream carries no camera clock at all.
  if (second) {
    ClockFields clock;  // zone +09:00
    clock.yearLow = 0x14;
    clock.month = 0x05;
    clock.day = 0x21;
    clock.hour = 0x10;
    clock.minute = 0x15;
    // The second is packed one decimal digit per nibble: 2 gives 0x02, 35 gives 0x35.
    clock.second = static_cast<std::uint8_t>((*second / 10) << 4 | (*second % 10));
    sei.push_back(SeiUnit({{5, MdpmPayload(clock)}}));
  }
  // Only the first of the five access units carries the clock.
  es.AccessUnit(sei, 700);
  for (int i = 0; i < 4; ++i) es.AccessUnit({}, 700);
  MuxOptions mux;
  // Tests pass 188 for some parts and keep 192 for the rest, so joining is checked with both
  // packet sizes.
  mux.packetSize = packetSize;
  return Text(TransportStream(es.units, mux));
}

// In these tests an item marked 6 is joined to the item before it, while 1 and 5 each start their
// own copy.
void AddPlayList(FakeFileHost& files, const std::vector<PlayItemFields>& items) {
  files.AddFolder("/card/PRIVATE/AVCHD/BDMV/PLAYLIST");
  files.AddFile(std::string(kPlayLists) + "00000.MPL", Text(PlayListBytes({items})));
}

class HdCardPass : public CardPass {
 protected:
  HdCardPass() {
    for (const char* folder : {"/card/PRIVATE", "/card/PRIVATE/AVCHD", "/card/PRIVATE/AVCHD/BDMV",
                               "/card/PRIVATE/AVCHD/BDMV/STREAM"}) {
      files.AddFolder(folder);
    }
    // MTS in and out; copyFromSubDirs is needed to reach STREAM.
    options.fromExtension = options.toExtension = "MTS";
    options.copyFromSubDirs = true;
  }
  void AddClip(const std::string& name, const std::string& bytes) {
    // The clip gets kOnCard for both times that AddFile takes.
    files.AddFile(kStream + name, bytes, kOnCard, kOnCard);
  }
  // One line per report: the target, then each joined part's file name, or the source's name when
  // nothing was joined, then any time note in parentheses.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const FileReport& r : user.reports) {
      std::string line = r.targetPath + " <-";
      // rfind plus one strips the folder; a name without a slash stays whole, because npos plus
      // one is 0.
      for (const std::string& part : r.joinedParts.empty() ? std::vector{r.sourcePath}
                                                            : r.joinedParts) {
        line += " " + part.substr(part.rfind('/') + 1);
      }
      if (!r.timeNote.empty()) line += " (" + r.timeNote + ")";
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(HdCardPass, ShotsSplitAcrossFilesAreCopiedAsOneNamedAfterTheirFirstPart) {
  // Each clip's second differs, so a copy's name shows which part's clock named it: b1 holds
  // second 4, giving 101504.
  const std::string alone = Recording(1, 1), a1 = Recording(2, 2), a2 = Recording(3, 3),
                    b1 = Recording(4, 4, 188), b2 = Recording(5, 5, 188), b3 = Recording(6, 6, 188);
  AddClip("00000.MTS", alone);
  AddClip("00001.MTS", a1);
  AddClip("00002.MTS", a2);
  AddClip("00003.MTS", b1);
  AddClip("00004.MTS", b2);
  AddClip("00005.MTS", b3);
  // Items 00002, 00004 and 00005 are marked 6, so 00001 and 00002 form one shot and 00003 to 00005
  // another.
  AddPlayList(files, {{"00000", 1}, {"00001", 1}, {"00002", 6}, {"00003", 5}, {"00004", 6},
                      {"00005", 6}});

  ASSERT_TRUE(Run({true, true}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "/out/20140521-101501.MTS <- 00000.MTS",
                         "/out/20140521-101502.MTS <- 00001.MTS 00002.MTS",
                         "/out/20140521-101504.MTS <- 00003.MTS 00004.MTS 00005.MTS"}));
  EXPECT_EQ(files.Bytes("/out/20140521-101501.MTS"), alone);
  EXPECT_EQ(files.Bytes("/out/20140521-101502.MTS"), a1 + a2);
  EXPECT_EQ(files.Bytes("/out/20140521-101504.MTS"), b1 + b2 + b3);
  // One hash for the joined copy, of all of its bytes.
  EXPECT_FALSE(user.reports[1].hash.empty());
  EXPECT_TRUE(user.reports[1].verified);
  // The copy's time is the camera's wall clock, not the file manager's.
  FileTime expected;
  // The expected time comes from the host's own conversion of the first part's clock, so the check
  // does not depend on a time zone.
  files.FileTimeOfWallClock(CalendarTime{2014, 5, 21, 10, 15, 2}, expected);
  FileTime got;
  const FileHandle copy = files.OpenSource("/out/20140521-101502.MTS");
  ASSERT_TRUE(files.GetCreationTime(copy, got));
  files.CloseFile(copy);
  EXPECT_EQ(got.value, expected.value);
  // Neither the playlist nor anything beside STREAM is copied.
  EXPECT_FALSE(files.Exists("/out/00000.MPL"));

  // Imported again: the joined streams are found at home.
  user.reports.clear();
  // A second import without arguments finds 3 copies at home, one per shot rather than one per
  // clip, and copies nothing.
  ASSERT_TRUE(Run());
  EXPECT_TRUE(user.reports.empty());
  EXPECT_EQ(user.alreadyCopied.size(), 3u);
}

TEST_F(HdCardPass, EachFileStandsAloneWhereNoWholeShotCanBeJoined) {
  struct Case {
    const char* name;
    bool keepParts;
    bool playList;
    std::vector<PlayItemFields> items;
    std::vector<std::string> lines;
  };
  // Each part of a shot with a part missing gets this note and is copied alone.
  const char* missingNote =
      " (the playlist joins it with 00003, which is not on the card: copied as its own recording)";
  // keepParts overrides the playlist; a playlist whose items are all marked 1 or 5 joins nothing.
  const Case cases[] = {
      {"parts kept apart", true, true, {{"00001", 1}, {"00002", 6}},
       {"/out/20140521-101502.MTS <- 00001.MTS", "/out/20140521-101503.MTS <- 00002.MTS"}},
      {"no playlist", false, false, {},
       {"/out/20140521-101502.MTS <- 00001.MTS", "/out/20140521-101503.MTS <- 00002.MTS"}},
      {"a part missing", false, true, {{"00001", 1}, {"00002", 6}, {"00003", 6}},
       {"/out/20140521-101502.MTS <- 00001.MTS" + std::string(missingNote),
        "/out/20140521-101503.MTS <- 00002.MTS" + std::string(missingNote)}},
      {"a pipe named as a part", false, true, {{"00001", 1}, {"00002", 6}, {"00003", 6}},
       {"/out/20140521-101502.MTS <- 00001.MTS" + std::string(missingNote),
        "/out/20140521-101503.MTS <- 00002.MTS" + std::string(missingNote)}},
      {"new shots only", false, true, {{"00001", 1}, {"00002", 5}},
       {"/out/20140521-101502.MTS <- 00001.MTS", "/out/20140521-101503.MTS <- 00002.MTS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost host;
    AddCardAndOut(host);
    for (const char* folder : {"/card/PRIVATE", "/card/PRIVATE/AVCHD", "/card/PRIVATE/AVCHD/BDMV",
                               "/card/PRIVATE/AVCHD/BDMV/STREAM"}) {
      host.AddFolder(folder);
    }
    host.AddFile(std::string(kStream) + "00001.MTS", Recording(2, 2), kOnCard);
    host.AddFile(std::string(kStream) + "00002.MTS", Recording(3, 3), kOnCard);
    if (c.playList) AddPlayList(host, c.items);
    if (std::string(c.name) == "a pipe named as a part") {
      // A special file in a part's place counts as not on the card, with the same note as a
      // missing part.
      host.AddSpecial(std::string(kStream) + "00003.MTS");
    }
    ScriptedUser watcher;
    CopyOptions chosen = options;
    chosen.keepParts = c.keepParts;
    // Each case runs on its own host; the watcher's reports are swapped into user so that Lines,
    // which reads user.reports, can format them.
    ASSERT_TRUE(CopyDirectory(Host{host, watcher}, chosen));
    std::swap(user.reports, watcher.reports);
    EXPECT_EQ(Lines(), c.lines);
    user.reports.clear();
  }
}

// A shot joined from its parts and a backup beside the target: each part is
// read once, and each destination gets the whole shot as one copy.
TEST_F(HdCardPass, AShotIsJoinedInEveryDestinationFromOneRead) {
  const std::string a1 = Recording(2, 2), a2 = Recording(3, 3);
  AddClip("00001.MTS", a1);
  AddClip("00002.MTS", a2);
  AddPlayList(files, {{"00001", 1}, {"00002", 6}});
  files.AddFolder("/bak");
  options.alsoDirectories = {"/bak/"};

  ASSERT_TRUE(Run({true, true}));
  for (const char* copy : {"/out/20140521-101502.MTS", "/bak/20140521-101502.MTS"}) {
    EXPECT_EQ(files.Bytes(copy), a1 + a2) << copy;
  }
  // The later part is read once, for both copies (the first also for its clock).
  EXPECT_EQ(files.bytesRead[std::string(kStream) + "00002.MTS"], a2.size());
  ASSERT_EQ(user.reports.size(), 1u);
  ASSERT_EQ(user.reports[0].copies.size(), 2u);
  for (const DestinationCopy& copy : user.reports[0].copies) {
    EXPECT_EQ(copy.state, CopyState::Made) << copy.folder;
    EXPECT_TRUE(copy.readBack) << copy.folder;
  }
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(HdCardPass, APartThatCannotBeReadFailsTheWholeShot) {
  AddClip("00001.MTS", Recording(2, 2));
  AddClip("00002.MTS", Recording(3, 3));
  AddPlayList(files, {{"00001", 1}, {"00002", 6}});
  const std::string second = std::string(kStream) + "00002.MTS";

  // Not to be opened, then not to be read: Retry, then Ignore.
  files.FailOn("OpenSource", second, {5});
  files.FailOn("Read", second, {5});
  // Retry answers the failed open and Ignore the failed read, so both prompts name the second
  // part.
  user.answers = {PromptAnswer::Retry, PromptAnswer::Ignore};
  ASSERT_TRUE(Run());
  ASSERT_EQ(user.prompts.size(), 2u);
  for (const std::string& prompt : user.prompts) {
    EXPECT_NE(prompt.find("00002.MTS"), std::string::npos) << prompt;
  }
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].outcome, FileOutcome::Skipped);
  // Nothing half-joined bears a name, and neither part is copied alone.
  EXPECT_EQ(files.CallsOf("CommitTarget").size(), 0u);
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(HdCardPass, TheCopyIsNamedByTheChosenClock) {
  struct Case {
    const char* name;
    TimeFrom mode;
    bool clock;
    const char* copyName;
    const char* note;
  };
  // kCopiedLater lies 7 days from the stream's clock, which the note states. Sidecar mode on a
  // card without a sidecar, and a stream without a clock, fall back to the file's time and say so.
  const Case cases[] = {
      {"the stream's clock", TimeFrom::Auto, true, "20140521-101502.MTS",
       "time from the camera clock in the stream; file time differs by 7 days"},
      {"stream asked for", TimeFrom::Stream, true, "20140521-101502.MTS",
       "time from the camera clock in the stream; file time differs by 7 days"},
      {"file asked for", TimeFrom::File, true, "20140513-165320.MTS", ""},
      {"sidecar asked for", TimeFrom::Sidecar, true, "20140513-165320.MTS",
       "no sidecar: time from the file"},
      {"no clock", TimeFrom::Auto, false, "20140513-165320.MTS",
       "no camera clock in the first 6144 bytes: time from the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile("/card/00001.MTS", Recording(c.clock ? std::optional(2) : std::nullopt, 2),
                 kCopiedLater);
    ScriptedUser watcher;
    CopyOptions chosen = options;
    // The clip lies at /card's root, so no sub-folder walk is needed.
    chosen.copyFromSubDirs = false;
    chosen.timeFrom = c.mode;
    ASSERT_TRUE(CopyDirectory(Host{host, watcher}, chosen));
    ASSERT_EQ(watcher.reports.size(), 1u);
    EXPECT_EQ(watcher.reports[0].targetPath, std::string("/out/") + c.copyName);
    EXPECT_EQ(watcher.reports[0].timeNote, c.note);
  }
}

TEST_F(HdCardPass, ATransportStreamIsCopiedUnchangedWhateverAspectIsAsked) {
  // A packet whose payload looks like a picture-format block to be mended.
  std::string recording = Recording(2, 2);
  AddClip("00001.MTS", recording);
  // A forced aspect is not applied to a transport stream: the bytes stay as they are and the
  // report explains why.
  options.forcedAspect = DisplayAspect::SixteenByNine;
  ASSERT_TRUE(Run());
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(files.Bytes("/out/20140521-101502.MTS"), recording);
  EXPECT_EQ(user.reports[0].aspectNote,
            "aspect left as it is: it does not apply to a transport stream");
}

TEST(StreamClock, FindingTheClockReadsABoundedPrefixOfALargeFile) {
  // A long stream whose camera wrote no clock: endless access units.
  const std::string head = Recording(std::nullopt, 9);
  std::uint64_t bytesRead = 0;
  std::size_t at = 0;
  const StreamClock found =
      FindStreamClock([&](std::uint8_t* buffer, std::size_t capacity, std::size_t& count) {
        count = std::min(capacity, head.size() - at);
        std::copy_n(head.data() + at, count, buffer);
        // The offset wraps to 0 at head's end, starting the next copy of the stream.
        at = (at + count) % head.size();
        bytesRead += count;
        return bytesRead < (std::uint64_t{8} << 30);
      });
  EXPECT_FALSE(found.clock.valid);
  EXPECT_TRUE(found.transportStream);
  // The bytes read must stay within kClockPrefixBytes and equal the count FindStreamClock reports.
  EXPECT_LE(bytesRead, kClockPrefixBytes);
  EXPECT_EQ(found.bytesRead, bytesRead);
}

}  // namespace
}  // namespace vidmend::testing
