// Whether the card may be formatted: every recording home in every folder and
// read back, and what else the card holds.
#include <gtest/gtest.h>

#include <functional>

#include "card_pass.h"
#include "format_verdict.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

// setUp changes the card, options and checks before the pass; the other fields are the verdict
// expected. In these cases firstOther is named from the card's root, and notEverywhere names
// recordings that are not copied to every destination.
struct VerdictCase {
  const char* name;
  std::function<void(FakeFileHost&, CopyOptions&, CopyChecks&)> setUp;
  bool safe;
  std::uint64_t recordings;
  std::uint64_t others;
  std::string firstOther;
  std::uint64_t cameraIndex;
  std::vector<std::string> notEverywhere;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class VerdictCounting : public ::testing::TestWithParam<VerdictCase> {};

// Every case copies a.mpg and b.mpg to /out and /bak with verify on. The scripted user answers
// Ignore to a prompt that a case's failure may raise.
TEST_P(VerdictCounting, CountsTheCardAsAPersonFormattingItWouldNeed) {
  const VerdictCase& c = GetParam();
  FakeFileHost files;
  AddCardAndOut(files);
  files.AddFolder("/bak");
  files.AddFile("/card/a.mpg", "first");
  files.AddFile("/card/b.mpg", "second", 1246095290);
  CopyOptions options = CardToOut();
  options.alsoDirectories = {"/bak/"};
  CopyChecks checks;
  checks.verify = true;
  c.setUp(files, options, checks);
  ScriptedUser user;
  user.answers = {PromptAnswer::Ignore};
  PassTally tally;

  const bool completed = CopyDirectory(Host{files, user}, options, checks, &tally);
  // Clearing the calls leaves only those of CountCardFiles for the final check that the card is
  // never opened.
  files.calls.clear();
  // The verdict weighs the options, what the pass tallied, the card's count and whether the pass
  // completed.
  const FormatVerdict verdict =
      JudgeFormat(options, tally, CountCardFiles(files, options, tally), completed);

  EXPECT_EQ(verdict.safe, c.safe);
  EXPECT_EQ(verdict.recordings, c.recordings);
  EXPECT_EQ(verdict.card.others, c.others);
  EXPECT_EQ(verdict.card.firstOther, c.firstOther);
  EXPECT_EQ(verdict.card.cameraIndex, c.cameraIndex);
  EXPECT_EQ(verdict.notEverywhere, c.notEverywhere);
  // The card is only listed, never opened.
  EXPECT_TRUE(files.CallsOf("OpenSource").empty());
}

// The base card: both recordings are copied and read back in both folders, so it is safe with 2
// recordings.
void Nothing(FakeFileHost&, CopyOptions&, CopyChecks&) {}

INSTANTIATE_TEST_SUITE_P(
    Cards, VerdictCounting,
    ::testing::Values(
        VerdictCase{"AllHome", Nothing, true, 2, 0, "", 0, {}},
        VerdictCase{"OtherFiles",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // The picture and the note are two other files, either enough to make the
                      // card unsafe.
                      f.AddFolder("/card/DCIM");
                      f.AddFolder("/card/DCIM/100CAM");
                      f.AddFile("/card/DCIM/100CAM/IMG_0001.JPG", "jpeg");
                      f.AddFile("/card/notes.txt", "text");
                    },
                    false, 2, 2, "DCIM/100CAM/IMG_0001.JPG", 0, {}},
        VerdictCase{"CameraIndexFiles",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // These four names are camera index files, counted apart from other files,
                      // so the card stays safe.
                      f.AddFile("/card/a.moi", "sidecar");
                      f.AddFolder("/card/SD_VIDEO");
                      f.AddFile("/card/SD_VIDEO/MGR_INFO", "index");
                      f.AddFile("/card/SD_VIDEO/PRG001.PGI", "index");
                      f.AddFile("/card/SD_VIDEO/00001.MPL", "playlist");
                    },
                    true, 2, 0, "", 4, {}},
        VerdictCase{"SubFolderWithoutRecursion",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // Without copyFromSubDirs the sub-folder's recording is not copied, and it
                      // counts as one other file.
                      f.AddFolder("/card/PRG002");
                      f.AddFile("/card/PRG002/c.mpg", "third", 1246095350);
                    },
                    false, 2, 1, "PRG002/c.mpg", 0, {}},
        VerdictCase{"SubFolderWithRecursion",
                    [](FakeFileHost& f, CopyOptions& o, CopyChecks&) {
                      f.AddFolder("/card/PRG002");
                      f.AddFile("/card/PRG002/c.mpg", "third", 1246095350);
                      // With recursion it is copied as a third recording.
                      o.copyFromSubDirs = true;
                    },
                    true, 3, 0, "", 0, {}},
        VerdictCase{"AlreadyCopiedCountsAsReadBack",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // Copies already present in both folders count as read back.
                      f.AddFile("/out/20090627-093350.mpg", "first");
                      f.AddFile("/bak/20090627-093350.mpg", "first");
                    },
                    true, 2, 0, "", 0, {}},
        VerdictCase{"SameRecordingTwice",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      f.AddFile("/card/c.mpg", "first");
                      // Two names of one identity count as one recording, so recordings stays 2.
                      f.nodes["/card/a.mpg"].identity = "inode-1";
                      f.nodes["/card/c.mpg"].identity = "inode-1";
                    },
                    true, 2, 0, "", 0, {}},
        VerdictCase{"NotReadBackWithoutVerify",
                    [](FakeFileHost&, CopyOptions&, CopyChecks& c) { c.verify = false; },
                    false, 2, 0, "", 0, {}},
        VerdictCase{"MissingFromTheBackup",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // Creating b.mpg's copy in /bak fails, so b.mpg is named in notEverywhere.
                      f.FailOn("CreateTarget", "/bak/20090627-093450.mpg", {28});
                    },
                    false, 2, 0, "", 0, {"b.mpg"}},
        VerdictCase{"NotARegularFile",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) { f.AddSpecial("/card/c.mpg"); },
                    false, 3, 0, "", 0, {"c.mpg"}},
        VerdictCase{"HiddenFilesArePassedOver",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // A name starting with a dot is counted neither as a recording nor as
                      // another file.
                      f.AddFile("/card/.fseventsd", "system");
                    },
                    true, 2, 0, "", 0, {}},
        VerdictCase{"TheTargetInsideTheCard",
                    [](FakeFileHost& f, CopyOptions& o, CopyChecks&) {
                      f.AddFolder("/card/copies");
                      // A target folder on the card makes it unsafe, though every count matches
                      // the base card.
                      o.toDirectory = "/card/copies/";
                    },
                    false, 2, 0, "", 0, {}},
        VerdictCase{"TheBackupElsewhereOnTheCard",
                    [](FakeFileHost& f, CopyOptions& o, CopyChecks&) {
                      // Mapping "/" to one card puts /bak on it as well, so the backup does not
                      // count.
                      f.cardRoots = {{"/", "sd-1"}};
                      o.alsoDirectories = {"/bak/"};
                    },
                    false, 2, 0, "", 0, {}},
        VerdictCase{"TheCopiesOnDisksOfTheirOwn",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      // /card/ and /bak/ on different cards leave the verdict safe.
                      f.cardRoots = {{"/card/", "sd-1"}, {"/bak/", "sd-2"}};
                    },
                    true, 2, 0, "", 0, {}},
        // Formatting takes the whole card: what lies outside the folder
        // imported counts too, the system's own folder and the camera's
        // index files apart, named from the card's root.
        VerdictCase{"FilesElsewhereOnTheCard",
                    [](FakeFileHost& f, CopyOptions& o, CopyChecks&) {
                      f.cardRoots = {{"/card/", "sd-1"}};
                      for (const char* folder :
                           {"/card/SD_VIDEO", "/card/DCIM", "/card/DCIM/100CAM", "/card/PRIVATE",
                            "/card/PRIVATE/AVCHD", "/card/PRIVATE/AVCHD/BDMV",
                            "/card/System Volume Information"}) {
                        f.AddFolder(folder);
                      }
                      f.AddFile("/card/SD_VIDEO/c.mpg", "third", 1246095350);
                      f.AddFile("/card/DCIM/100CAM/IMG_0001.JPG", "jpeg");
                      f.AddFile("/card/PRIVATE/AVCHD/BDMV/index.bdmv", "index");
                      f.AddFile("/card/System Volume Information/IndexerVolumeGuid", "guid");
                      // Only c.mpg in SD_VIDEO is imported. The others are the picture, a.mpg and
                      // b.mpg at the card's root: 3. index.bdmv is the one camera index file, and
                      // the system folder's file counts nowhere.
                      o.fromDirectory = "/card/SD_VIDEO/";
                    },
                    false, 1, 3, "DCIM/100CAM/IMG_0001.JPG", 1, {}},
        VerdictCase{"AFolderOfTheCardNotListed",
                    [](FakeFileHost& f, CopyOptions&, CopyChecks&) {
                      f.AddFolder("/card/DCIM");
                      f.AddFile("/card/DCIM/x.jpg", "x");
                      // A folder that cannot be listed makes the card unsafe, though nothing in it
                      // was counted.
                      f.FailOn("FindFirst", "/card/DCIM", {13});
                    },
                    false, 2, 0, "", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerdictWordsTest, NamesTheFirstTenThenHowManyMore) {
  EXPECT_EQ(FirstNames({"a"}), "a");
  EXPECT_EQ(FirstNames({"a", "b"}), "a, b");
  std::vector<std::string> twelve;
  for (char c = 'a'; c < 'a' + 12; ++c) twelve.push_back(std::string(1, c));
  // Twelve names give the first ten and "2 more": the count beyond ten.
  EXPECT_EQ(FirstNames(twelve), "a, b, c, d, e, f, g, h, i, j and 2 more");
}

TEST(VerdictWordsTest, TellsTheCardsOtherFiles) {
  CardFiles card;
  EXPECT_EQ(OtherFilesLine(card), "");
  // The sentence names firstOther, then others minus one as "more": 57 gives "and 56 more".
  card.others = 57;
  card.firstOther = "DCIM/100CAM/IMG_0001.JPG";
  EXPECT_EQ(OtherFilesLine(card),
            "The card also holds 57 files that were not copied (DCIM/100CAM/IMG_0001.JPG and 56 "
            "more): copy them before you format it.");
  // One file drops the plural and the "more" part.
  card.others = 1;
  EXPECT_EQ(OtherFilesLine(card),
            "The card also holds 1 file that was not copied (DCIM/100CAM/IMG_0001.JPG): copy it "
            "before you format it.");
  card.cameraIndex = 24;
  EXPECT_EQ(CameraIndexPart(card),
            ", and 24 camera index files, whose recording times the copies carry");
}

TEST(VerdictWordsTest, KnowsTheCamerasIndexFiles) {
  for (const char* name : {"MOV001.MOI", "mov001.moi", "PRG001.PGI", "MGR_INFO", "00000.CPI",
                           "00000.MPL", "INDEX.BDM", "00000.clpi", "00000.mpls", "index.bdmv",
                           "MovieObject.bdmv", "THUMB.TDT", "THUMB.TID"}) {
    EXPECT_TRUE(IsCameraIndexFile(name)) << name;
  }
  // MGR_INFO must be the whole name, and MOI on its own is no match, only as an extension.
  for (const char* name : {"MOV001.MOD", "IMG_0001.JPG", "MGR_INFO.TXT", "MOI"}) {
    EXPECT_FALSE(IsCameraIndexFile(name)) << name;
  }
}

}  // namespace
}  // namespace vidmend::testing
