// vidmend-cli on HD camcorder cards made by ffmpeg at run time: AVCHD
// recordings named and dated by the camera's clock in their stream, shots
// split across files joined as their playlist tells, TOD recordings by their
// sidecar, all copied byte for byte and read back by ffmpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run_fixture.h"
#include "hd_recordings.h"
#include "media_tools.h"
#include "movie_sidecar_bytes.h"
#include "play_list_bytes.h"

namespace vidmend::testing {
namespace {

// 2014-05-21 10:15:SS, zone +09:00.
ClockFields ClockAt(int second) {
  ClockFields clock;
  clock.yearLow = 0x14;
  clock.month = 0x05;
  clock.day = 0x21;
  clock.hour = 0x10;
  clock.minute = 0x15;
  // Two decimal digits per byte, one in each nibble: second 6 gives 0x06 and second 10 gives (1 <<
  // 4) | 0 = 0x10. The other fields are written the same way as hex literals.
  clock.second = static_cast<std::uint8_t>((second / 10) << 4 | (second % 10));
  return clock;
}

// The same wall-clock fields taken as they stand, without the zone; the copies' times are compared
// against this.
std::time_t ClockTime(int second) { return UtcTime(2014, 5, 21, 10, 15, second); }
// When a file manager copied the card: a week later.
std::time_t CopiedLater() { return UtcTime(2014, 5, 28, 20, 0, 0); }

// The hash of each picture, in order, without the timestamps that differ
// between a part and the joined copy.
std::string PictureHashes(const std::string& path) {
  // framemd5 prints one line per picture. grep drops the '#' header lines and awk keeps the last
  // comma-separated field, the hash, so joined and separate files compare alike.
  return Output("ffmpeg -v error -i " + Quoted(path) +
                " -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'");
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class HdCardRunTest : public CliRunTest {
 protected:
  std::string Stream() const { return source + "/PRIVATE/AVCHD/BDMV/STREAM/"; }

  // Clip NNNNN.MTS with the clock at second, or none; a file manager's time.
  std::string AddClip(const std::string& clip, std::optional<int> second,
                      std::size_t packetSize = 192) {
    // The clock is written into the stream only when a second is given; otherwise ClockAt(0) is
    // passed but not used.
    MakeFolders(Stream());
    AvchdOptions options;
    options.packetSize = packetSize;
    options.pictures = 5;
    options.clock = second.has_value();
    const std::string path = Stream() + clip + ".MTS";
    MakeAvchdRecording(path, ClockAt(second.value_or(0)), options);
    const std::string bytes = ReadFile(path);
    // Rewritten with a time a week later, so a copy dated by its clock can be told apart from one
    // dated by its file.
    WriteFile(path, bytes, CopiedLater());
    return bytes;
  }

  void AddPlayList(const std::vector<PlayItemFields>& items) {
    const std::string card = source + "/PRIVATE/AVCHD/BDMV/";
    MakeFolders(card + "PLAYLIST");
    MakeFolders(card + "CLIPINF");
    // A single playlist holding all the given items. The clip-information and index files only
    // fill the card's folders, and no copy may be made of them.
    WriteFile(card + "PLAYLIST/00000.MPL", Text(PlayListBytes({items})));
    WriteFile(card + "CLIPINF/00001.CPI", "HDMV0100 clip information");
    WriteFile(card + "INDEX.BDM", "INDX0100");
  }
};

TEST_F(HdCardRunTest, SplitShotsAreCopiedAsOneFileByTheCamerasClockAndFoundAgainLater) {
  // Lone clip at second 1, a shot in two parts at 2 and 4, and a shot in three parts at 6, 8 and
  // 10 with 188-byte packets, so joining does not depend on packet size.
  const std::string alone = AddClip("00000", 1);
  const std::string a1 = AddClip("00001", 2), a2 = AddClip("00002", 4);
  const std::string b1 = AddClip("00003", 6, 188), b2 = AddClip("00004", 8, 188),
                    b3 = AddClip("00005", 10, 188);
  AddPlayList({{"00000", 1}, {"00001", 1}, {"00002", 6}, {"00003", 5}, {"00004", 6},
               {"00005", 6}});
  const std::string sums = scratch / "sums.txt";

  // The dry run must name the three-part shot as one copy under its first part's clock, second 06,
  // and make nothing.
  const CliResult dry = Run({"-r", "-e", "MTS", "-n", source, target});
  ASSERT_TRUE(dry.exited && dry.exitCode == 0) << Describe(dry);
  EXPECT_NE(dry.out.find("would copy " + Stream() + "00003.MTS + " + Stream() + "00004.MTS + " +
                         Stream() + "00005.MTS -> " + target + "/20140521-101506.MTS"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(Output("ls " + Quoted(target)), "");

  const CliResult r = Run({"-r", "-e", "MTS", "--verify", "--checksums", sums, source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  // The camera's files beside the recordings are never copied.
  EXPECT_EQ(Output("ls " + Quoted(target)),
            "20140521-101501.MTS\n20140521-101502.MTS\n20140521-101506.MTS\n");
  const std::string joined2 = target + "/20140521-101502.MTS";
  const std::string joined3 = target + "/20140521-101506.MTS";
  EXPECT_TRUE(SameBytes(alone, ReadFile(target + "/20140521-101501.MTS")));
  // A joined copy is its parts' bytes one after another, with nothing changed at the seams.
  EXPECT_TRUE(SameBytes(a1 + a2, ReadFile(joined2)));
  EXPECT_TRUE(SameBytes(b1 + b2 + b3, ReadFile(joined3)));
  // Decoded, a joined copy is its parts' pictures one after the other.
  EXPECT_EQ(PictureHashes(joined2),
            PictureHashes(Stream() + "00001.MTS") + PictureHashes(Stream() + "00002.MTS"));
  EXPECT_EQ(PictureHashes(joined3), PictureHashes(Stream() + "00003.MTS") +
                                        PictureHashes(Stream() + "00004.MTS") +
                                        PictureHashes(Stream() + "00005.MTS"));
  // Dated by the camera's wall clock, not by the file manager's copy.
  EXPECT_EQ(ModifiedTime(joined2), ClockTime(2));
  EXPECT_EQ(ModifiedTime(joined3), ClockTime(6));
  // One line, and one checksum, per shot.
  EXPECT_NE(r.out.find("00001.MTS + " + Stream() + "00002.MTS -> " + joined2), std::string::npos)
      << r.out;
  // One line per shot, and xxh128sum -c --quiet prints nothing when every sum matches; it runs in
  // the target, where the list's names are looked up.
  EXPECT_EQ(Output("wc -l < " + Quoted(sums)), "3\n");
  EXPECT_EQ(Output("cd " + Quoted(target) + " && xxh128sum -c --quiet " + Quoted(sums)), "");
  // Every part is in its shot's copy: the card may be formatted.
  EXPECT_NE(r.out.find("Safe to format: all 3 recordings (.MTS)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not copied"), std::string::npos) << r.out;

  // The card imported again: every shot, joined, is found at home.
  const CliResult again = Run({"-r", "-e", "MTS", source, target});
  ASSERT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
  EXPECT_NE(again.out.find("already copied: " + Stream() + "00001.MTS + " + Stream() +
                           "00002.MTS = " + joined2),
            std::string::npos)
      << again.out;
  EXPECT_EQ(Output("ls " + Quoted(target) + " | wc -l"), "3\n");
}

TEST_F(HdCardRunTest, PartsAreCopiedApartWhenAskedOrWhenThePlayListNamesOneNotThere) {
  AddClip("00001", 2);
  AddClip("00002", 4);
  // The playlist joins in 00003, which is not on the card, so the parts are copied apart, each
  // named by its own clock.
  AddPlayList({{"00001", 1}, {"00002", 6}, {"00003", 6}});

  const CliResult r = Run({"-r", "-e", "MTS", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(Output("ls " + Quoted(target)), "20140521-101502.MTS\n20140521-101504.MTS\n");
  EXPECT_NE(r.out.find("the playlist joins it with 00003, which is not on the card"),
            std::string::npos)
      << r.out;

  // With the missing clip gone from the playlist, --keep-parts alone keeps the parts apart, and
  // the second part is dated by its own clock at 04.
  AddPlayList({{"00001", 1}, {"00002", 6}});
  const std::string apart = scratch / "apart";
  MakeFolders(apart);
  const CliResult kept = Run({"-r", "-e", "MTS", "--keep-parts", source, apart});
  ASSERT_TRUE(kept.exited && kept.exitCode == 0) << Describe(kept);
  EXPECT_EQ(Output("ls " + Quoted(apart)), "20140521-101502.MTS\n20140521-101504.MTS\n");
  EXPECT_EQ(ModifiedTime(apart + "/20140521-101504.MTS"), ClockTime(4));
}

TEST_F(HdCardRunTest, ARecordingWithoutAClockKeepsItsFileTimeWithANote) {
  // With no clock, the name and time come from the file time CopiedLater, 2014-05-28 20:00:00.
  const std::string bytes = AddClip("00001", std::nullopt);
  const CliResult r = Run({"-r", "-e", "MTS", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_TRUE(SameBytes(bytes, ReadFile(target + "/20140528-200000.MTS")));
  EXPECT_NE(r.out.find("time from the file)"), std::string::npos) << r.out;
}

TEST_F(HdCardRunTest, TodRecordingsTakeTheirSidecarsTimeAndKeepTheirBytes) {
  const std::string folder = source + "/SD_VIDEO/PRG001/";
  MakeFolders(folder);
  MakeTodRecording(folder + "MOV001.TOD");
  const std::string bytes = ReadFile(folder + "MOV001.TOD");
  // Three days after RecordedAt, so the expected name and time, which equal RecordedAt, can only
  // come from the sidecar made with default fields.
  WriteFile(folder + "MOV001.TOD", bytes, RecordedAt() + 3 * 86400);
  const auto sidecar = SidecarBytes({});
  WriteFile(folder + "MOV001.MOI", std::string(sidecar.begin(), sidecar.end()));

  // --aspect is given to show that it is left alone on a transport stream, with a note, rather
  // than refused.
  const CliResult r = Run({"-r", "-e", "TOD", "--aspect=16:9", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(Output("ls " + Quoted(target)), "20090627-093350.TOD\n");
  EXPECT_TRUE(SameBytes(bytes, ReadFile(target + "/20090627-093350.TOD")));
  EXPECT_EQ(ModifiedTime(target + "/20090627-093350.TOD"), RecordedAt());
  EXPECT_NE(r.out.find("aspect left as it is: it does not apply to a transport stream"),
            std::string::npos)
      << r.out;
}

TEST_F(HdCardRunTest, CheckTellsTheStreamsClockWithItsZoneBesideTheFileTime) {
  AddClip("00001", 2);
  AddClip("00002", std::nullopt);
  // One clip has a clock and one has none. The text report gives the stream's time and zone beside
  // the file time, and the JSON report gives the same as fields, plus a note for the clip without
  // a clock.
  const CliResult words = Run({"--check", "-e", "MTS", Stream()});
  EXPECT_NE(words.out.find("00001.MTS: a transport stream, copied as it is; nothing to mend "
                           "[stream 2014-05-21 10:15:02 +09:00, file time 2014-05-28 20:00:00]"),
            std::string::npos)
      << Describe(words);
  const CliResult json = Run({"--check", "--json", "-e", "MTS", Stream()});
  EXPECT_NE(json.out.find("\"transportStream\": true, \"streamTime\": \"2014-05-21 10:15:02\", "
                          "\"streamZone\": \"+09:00\""),
            std::string::npos)
      << Describe(json);
  EXPECT_NE(json.out.find("\"streamNote\": \"no camera clock"), std::string::npos)
      << Describe(json);
}

}  // namespace
}  // namespace vidmend::testing
