// vidmend-cli on a card's tree of recordings with sidecars, made by ffmpeg at
// run time: the sidecar's time names and dates each copy, the sidecar's aspect
// reaches every sequence header in a copy and in a repair, and the pictures
// stay the same frame for frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run_fixture.h"
#include "media_tools.h"
#include "movie_sidecar_bytes.h"

namespace vidmend::testing {
namespace {

// A PAL recording that announces 4:3, as ffmpeg writes it.
std::string MakeRecording(const std::string& path) {
  MakeFolders(path.substr(0, path.rfind('/')));
  Output("ffmpeg -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
         "sine=frequency=440:sample_rate=48000 -t 2 -g 12 -c:v mpeg2video -aspect 4:3 "
         "-c:a mp2 -f vob " + Quoted(path));
  return ReadFile(path);
}

std::string DisplayAspect(const std::string& path) {
  return Output("ffprobe -v error -select_streams v:0 -show_entries stream=display_aspect_ratio "
                "-of default=nw=1:nk=1 " + Quoted(path));
}

// The frames of the video, each by its hash, without the heading lines (whose
// sample aspect follows the headers): equal before and after where only the
// headers' aspect changed.
std::string VideoFrames(const std::string& path) {
  return Output("ffmpeg -v error -i " + Quoted(path) + " -map 0:v -f framemd5 - | grep -v '^#'");
}

// A sidecar of 2009-06-27 09:33:50 for a recording filmed in 16:9.
void WriteWideSidecar(const std::string& path) {
  SidecarFields fields;
  fields.videoFormat = 0x54;  // PAL, 16:9
  const auto bytes = SidecarBytes(fields);
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

using CardRunTest = CliRunTest;

TEST_F(CardRunTest, ACardTreeIsCopiedByItsSidecarsTimeAndAspect) {
  const std::string withSidecar = source + "/SD_VIDEO/PRG001/MOV001.MOD";
  const std::string recording = MakeRecording(withSidecar);
  WriteWideSidecar(source + "/SD_VIDEO/PRG001/MOV001.MOI");
  // Copied through a file manager: the file's time is three days later.
  WriteFile(withSidecar, recording, RecordedAt() + 3 * 86400);
  // Without sidecars: named by their own time, copied as they are.
  WriteFile(source + "/SD_VIDEO/PRG001/MOV002.MOD", recording, RecordedAt() + 60);
  WriteFile(source + "/EXTMOV/MOV_0001.MOD", recording, RecordedAt() + 120);
  ASSERT_EQ(DisplayAspect(withSidecar), "4:3\n");

  const CliResult r = Run({"-r", "-e", "MOD", "-t", "mpg", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);

  const std::string fromSidecar = target + "/20090627-093350.mpg";
  EXPECT_EQ(ModifiedTime(fromSidecar), RecordedAt());
  EXPECT_EQ(DisplayAspect(fromSidecar), "16:9\n");
  EXPECT_EQ(VideoFrames(fromSidecar), VideoFrames(withSidecar));
  EXPECT_NE(r.out.find("(time from MOV001.MOI; file time differs by 3 days)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(", aspect 4:3->16:9 in "), std::string::npos) << r.out;
  // One vocabulary: the file whose aspect was set had something to mend, and
  // the summary counts it.
  const std::string wideLine = r.out.substr(r.out.find("MOV001.MOD -> "));
  EXPECT_EQ(wideLine.substr(0, wideLine.find('\n')).find("nothing to correct"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("3 files copied, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 1 mended, "), std::string::npos) << r.out;
  // A dry run tells the aspect beforehand; with --time-from=sidecar each
  // recording whose own file time names it says so.
  const std::string elsewhere = target + "-again";
  MakeFolders(elsewhere);
  const CliResult predicted =
      Run({"-n", "-r", "-e", "MOD", "-t", "mpg", "--time-from=sidecar", source, elsewhere});
  ASSERT_TRUE(predicted.exited && predicted.exitCode == 0) << Describe(predicted);
  const std::string predictedLine = predicted.out.substr(predicted.out.find("MOV001.MOD -> "));
  EXPECT_NE(predictedLine.substr(0, predictedLine.find('\n')).find(", aspect set to 16:9 where it differs)"),
            std::string::npos)
      << predicted.out;
  EXPECT_EQ(CountOf(predicted.out, "(no sidecar: time from the file)"), 2) << predicted.out;

  // Without a sidecar a file is copied exactly as before the sidecars counted.
  for (const char* name : {"/20090627-093450.mpg", "/20090627-093550.mpg"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SameBytes(recording, ReadFile(target + name)));
  }
  EXPECT_EQ(ModifiedTime(target + "/20090627-093450.mpg"), RecordedAt() + 60);
  // Three copies and nothing else: the sidecar is never copied.
  EXPECT_EQ(Output("ls " + Quoted(target)),
            "20090627-093350.mpg\n20090627-093450.mpg\n20090627-093550.mpg\n");
}

TEST_F(CardRunTest, ARepairSetsTheSidecarsAspectInPlace) {
  const std::string path = source + "/MOV001.MOD";
  const std::string recording = MakeRecording(path);
  WriteFile(path, recording, RecordedAt());
  WriteWideSidecar(source + "/mov001.moi");
  const std::string framesBefore = VideoFrames(path);
  ASSERT_EQ(CountOf(framesBefore, "\n"), 50) << "two seconds at 25 frames";

  const CliResult checked = Run({"--check", path});
  EXPECT_TRUE(checked.exited && checked.exitCode == 4) << Describe(checked);
  EXPECT_NE(checked.out.find("needs repair: " + path + ": aspect 4:3->16:9 in "),
            std::string::npos) << checked.out;
  // The sidecar's time and the file's own, told side by side.
  EXPECT_NE(checked.out.find("[coded 720x576, announces 4:3, sidecar 16:9, recorded "
                             "2009-06-27 09:33:50, file time 2009-06-27 09:33:50]"),
            std::string::npos)
      << checked.out;
  const CliResult json = Run({"--check", "--json", path});
  EXPECT_NE(json.out.find("\"announcedAspect\": \"4:3\", \"wantedAspect\": \"16:9\""),
            std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"sidecarAspect\": \"16:9\", \"sidecarTime\": \"2009-06-27 09:33:50\", "
                          "\"fileTime\": \"2009-06-27 09:33:50\""),
            std::string::npos) << json.out;

  const CliResult repaired = Run({"--repair", "-e", "MOD", source});
  ASSERT_TRUE(repaired.exited && repaired.exitCode == 0) << Describe(repaired);
  EXPECT_EQ(DisplayAspect(path), "16:9\n");
  EXPECT_EQ(VideoFrames(path), framesBefore);
  EXPECT_EQ(ModifiedTime(path), RecordedAt());
  const std::string after = ReadFile(path);
  ASSERT_EQ(after.size(), recording.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Only aspect nibbles change: 0x2? becomes 0x3?.
    if (after[i] != recording[i]) ASSERT_EQ(after[i] ^ recording[i], 0x10) << "byte " << i;
  }

  const CliResult again = Run({"--check", path});
  EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
  // An aspect asked for wins over the sidecar's.
  const CliResult forced = Run({"--repair", "--aspect=4:3", path});
  EXPECT_TRUE(forced.exited && forced.exitCode == 0) << Describe(forced);
  EXPECT_TRUE(SameBytes(recording, ReadFile(path)));
}

}  // namespace
}  // namespace vidmend::testing
