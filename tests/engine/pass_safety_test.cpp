// A pass under hostile input: overlapping folders, links, special files,
// folders that cannot be listed, names that would leave the target, times at
// the edges, stops and failed commits.
#include <gtest/gtest.h>

#include <climits>

#include "calendar_time.h"
#include "card_pass.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

using Answer = PromptAnswer;

// Every source in the first test gets this one time, so all of them map to the same time-based
// copy name.
constexpr std::int64_t kSameSecond = 1246095231;  // 2009-06-27 09:33:51

// Fixture for the pass tests below, which drive the fixture's files, user and options and call
// Run.
class PassSafety : public CardPass {
 protected:
  bool Prompted(const std::string& text) const {
    for (const auto& prompt : user.prompts) {
      if (prompt.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// Each case gives sources whose copy name, under the shared time, falls on another source in the
// same folder. The pass must leave every source's bytes intact and raise the exists prompt instead
// of writing over it.
TEST_F(PassSafety, OverwriteNeverReplacesASourceOfThePass) {
  // Source and target the same folder: the copy of the sub-folder's recording
  // would bear the name of the top one's, read already or still to come.
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    const char* fromExtension = "mpg";
    const char* toExtension = "mpg";
  };
  for (const Case& c : {Case{"read already", {"/card/20090627-093351.mpg", "/card/sub/b.mpg"}},
                        Case{"still to come", {"/card/a.mpg", "/card/sub/20090627-093351.mpg"}},
                        Case{"kept names differing in case",
                             {"/card/20090627-093351.mpg", "/card/20090627-093351.MPG"}},
                        // The sidecar the pass reads for the recording's time.
                        Case{"the recording's sidecar",
                             {"/card/20090627-093351.MOD", "/card/20090627-093351.MOI"},
                             "MOD", "MOI"}}) {
    // Each case builds its own host and user, so files and prompts from one case never reach the
    // next.
    FakeFileHost host;
    host.AddFolder("/card");
    host.AddFolder("/card/sub");
    // Each file holds its own path as its bytes, so the later check shows exactly which source, if
    // any, was written over.
    for (const auto& path : c.sources) host.AddFile(path, path, kSameSecond);
    ScriptedUser asked;
    // Answers up to three collision prompts with Ignore.
    asked.answers = {Answer::Ignore, Answer::Ignore, Answer::Ignore};
    CopyOptions same = options;
    // With the target equal to the source folder and overwrite on, a copy could replace a source
    // unless the pass guards against it.
    same.toDirectory = "/card/";
    same.copyFromSubDirs = true;
    same.overwrite = true;
    same.fromExtension = c.fromExtension;
    same.toExtension = c.toExtension;

    EXPECT_TRUE(CopyDirectory(Host{host, asked}, same)) << c.name;

    for (const auto& path : c.sources) EXPECT_EQ(host.Bytes(path), path) << c.name;
    // At least one prompt must carry the exists text in every case.
    bool existsPrompt = false;
    for (const auto& prompt : asked.prompts) {
      existsPrompt |= prompt.find("File probably already exists.") != std::string::npos;
    }
    EXPECT_TRUE(existsPrompt) << c.name;
  }
}

// With case-blind identities, the second kept name is the same file as the first copy. The
// expected calls show the first create with overwrite and the second without, so the second never
// replaces the first.
TEST_F(PassSafety, OverwriteNeverReplacesACopyOfThisPassUnderAnotherSpelling) {
  // Two kept names that a case-blind target takes for one file.
  files.caseBlindIdentities = true;
  files.AddFile("/card/20090627-Holiday.mpg", "first");
  files.AddFolder("/card/sub");
  files.AddFile("/card/sub/20090627-HOLIDAY.mpg", "second");
  options.copyFromSubDirs = true;
  options.overwrite = true;

  EXPECT_TRUE(Run());

  EXPECT_EQ(files.CallsOf("CreateTarget"),
            (std::vector<std::string>{"/out/20090627-Holiday.mpg overwrite",
                                      "/out/20090627-HOLIDAY.mpg"}));
}

// The target lies inside the source, and an earlier copy sits there. Time 1000 gives
// 19700101-001640, the earlier copy's own name, but the new copy lands in its date folder. Only
// /card/a.mpg is opened and no prompt appears, so /card/out is never read as a source.
TEST_F(PassSafety, TheTargetFolderAndFoldersOfCopiesAreNeverWalked) {
  files.AddFile("/card/a.mpg", "a", 1000);
  files.AddFolder("/card/out");
  files.AddFile("/card/out/19700101-001640.mpg", "copy of an earlier run");
  options.toDirectory = "/card/out/";
  options.copyFromSubDirs = true;
  options.createSubDirs = true;

  EXPECT_TRUE(Run());

  EXPECT_TRUE(files.Exists("/card/out/1970-01-01/19700101-001640.mpg"));
  EXPECT_EQ(files.CallsOf("OpenSource"), std::vector<std::string>{"/card/a.mpg"});
  EXPECT_TRUE(user.prompts.empty());
}

// With the target equal to the source, the date folder the pass creates under /card must not be
// walked, or its fresh copy would be opened again.
TEST_F(PassSafety, SourceEqualToTargetWithDateFoldersCopiesEachRecordingOnce) {
  files.AddFile("/card/a.mpg", "a", 1000);
  options.toDirectory = "/card/";
  options.copyFromSubDirs = true;
  options.createSubDirs = true;
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.CallsOf("OpenSource"), std::vector<std::string>{"/card/a.mpg"});
  EXPECT_TRUE(user.prompts.empty());
}

TEST_F(PassSafety, AFolderReachedThroughManyLinksIsWalkedOnce) {
  // 23 folders, each linking twice to the next: 2^23 paths, 24 folders.
  constexpr int kDepth = 23;
  std::string folder = "/card";
  for (int i = 0; i < kDepth; ++i) {
    const std::string next = "f" + std::to_string(i + 1);
    // Both x and y in each folder link to the next folder, so a walk that does not track folders
    // already listed would double its path count at each level.
    files.AddFolder(folder + "/x", next);
    files.AddFolder(folder + "/y", next);
    folder = "/card/" + next;  // the folder both links reach
    files.AddFolder(folder);
  }
  files.AddFile(folder + "/deep.mpg", "d");
  options.copyFromSubDirs = true;

  EXPECT_TRUE(Run());

  // Every link is seen, every folder listed once (each links' target once).
  EXPECT_LE(files.CallsOf("FindFirst").size(), 2u * (2 * kDepth + 2));
  // The single recording at the bottom of the chain is still found and copied.
  EXPECT_TRUE(files.Exists("/out/20090627-093350.mpg"));
}

// Special files with the recording extension are reported as notices and never opened. fifo.txt,
// which has another extension, gets no notice.
TEST_F(PassSafety, SpecialFilesAreReportedAndNeverOpened) {
  files.AddSpecial("/card/zero.mpg");
  files.AddFolder("/card/sub");
  files.AddSpecial("/card/sub/fifo.mpg");
  files.AddSpecial("/card/sub/fifo.txt");
  files.AddFile("/card/real.mpg", "r");
  options.copyFromSubDirs = true;

  EXPECT_TRUE(Run());

  EXPECT_EQ(files.CallsOf("OpenSource"), std::vector<std::string>{"/card/real.mpg"});
  EXPECT_EQ(user.notices,
            (std::vector<std::string>{"special /card/zero.mpg", "special /card/sub/fifo.mpg"}));
  EXPECT_TRUE(user.prompts.empty());
}

// A folder whose listing fails is reported once with its error code and the pass still succeeds. A
// second pass, with a fresh user, reports a missing source folder the same way.
TEST_F(PassSafety, FoldersThatCannotBeListedAreReportedOnceEach) {
  files.AddFolder("/card/locked");
  files.AddFile("/card/locked/a.mpg", "a");
  files.FailOn("FindFirst", "/card/locked", {13});
  options.copyFromSubDirs = true;
  options.fromDirectory = "/card/";

  EXPECT_TRUE(Run());
  EXPECT_EQ(user.notices, std::vector<std::string>{"unlisted /card/locked/ 13"});

  ScriptedUser missing;
  options.fromDirectory = "/nowhere/";
  EXPECT_TRUE(CopyDirectory(Host{files, missing}, options));
  EXPECT_EQ(missing.notices, std::vector<std::string>{"unlisted /nowhere/ 3"});
}

// The extension carries path steps that would put the copy outside /out. The pass treats this as a
// write failure and asks again after Retry. With Ignore it ends without ever calling CreateTarget.
TEST_F(PassSafety, ANameThatWouldLeaveTheTargetMeetsTheWriteFailurePrompt) {
  files.AddFile("/card/a.mpg", "a");
  options.toExtension = "x/../../gone";
  user.answers = {Answer::Retry, Answer::Ignore};

  EXPECT_TRUE(Run());

  ASSERT_EQ(user.prompts.size(), 2u);
  EXPECT_EQ(user.prompts[0].rfind("Failed to write file 20090627-093350.x/../../gone with "
                                  "error code 123\n\nFile probably already exists.",
                                  0),
            0u);
  EXPECT_TRUE(files.CallsOf("CreateTarget").empty());
}

// Years outside 1000 to 9999 keep the source name MOV001 and set no creation time. The
// neighbouring cases show that both bounds are inclusive.
TEST_F(PassSafety, TimesWhoseYearHasNoFourDigitsKeepTheSourceNameAndAreNotCarried) {
  struct Case {
    std::int64_t seconds;
    const char* target;
  };
  for (const Case& c : {Case{-30610224001, "/out/MOV001.mpg"},  // 0999-12-31 23:59:59
                        Case{-30610224000, "/out/1000-01-01/10000101-000000.mpg"},
                        Case{253402300799, "/out/9999-12-31/99991231-235959.mpg"},
                        Case{253402300800, "/out/MOV001.mpg"},    // 10000-01-01
                        Case{INT64_MIN, "/out/MOV001.mpg"},
                        Case{INT64_MAX, "/out/MOV001.mpg"}}) {
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile("/card/MOV001.MOD", "m", c.seconds);
    ScriptedUser quiet;
    CopyOptions dated = options;
    dated.fromExtension = "MOD";
    dated.createSubDirs = true;
    EXPECT_TRUE(CopyDirectory(Host{host, quiet}, dated));
    ASSERT_TRUE(host.Exists(c.target)) << c.seconds << " " << c.target;
    // A kept name counts as a copy without its recording time.
    const bool named = std::string(c.target) != "/out/MOV001.mpg";
    EXPECT_EQ(quiet.reports.at(0).creationTimeSet, named) << c.seconds;
    // A copy without its recording time keeps the fake host's copy-time stamp.
    EXPECT_EQ(host.nodes.at(c.target).creationTime == FakeFileHost::kTimeOfTheCopy, !named);
  }
}

// CalendarFromSeconds must handle both ends of int64 and negative counts; -1 falls on the last
// second of 1969.
TEST(CalendarEdges, TheWholeRangeOfCountsConvertsWithoutOverflow) {
  EXPECT_EQ(CalendarFromSeconds(INT64_MIN).second, 52);
  EXPECT_EQ(CalendarFromSeconds(INT64_MAX).second, 7);
  const CalendarTime before = CalendarFromSeconds(-1);
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.second, 59);
}

// If the target cannot store the time, the copy still counts as Copied, with creationTimeSet false
// and no prompt.
TEST_F(PassSafety, ATimeTheTargetCannotHoldKeepsTheCopyWithoutAQuestion) {
  files.AddFile("/card/a.mpg", "a");
  files.unstorableTimes = {"/out/20090627-093350.mpg"};
  EXPECT_TRUE(Run());
  EXPECT_TRUE(files.Exists("/out/20090627-093350.mpg"));
  EXPECT_TRUE(user.prompts.empty());
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].outcome, FileOutcome::Copied);
  EXPECT_FALSE(user.reports[0].creationTimeSet);
}

TEST_F(PassSafety, AStopMidCopyEndsThePassWithoutQuestionsOrHalfCopies) {
  // a.mpg holds 3 MiB, so with stopAfterChunks at 1 the stop arrives while a is still being
  // copied. The pass never reaches b.mpg.
  files.AddFile("/card/a.mpg", std::string(3 << 20, 'a'), 1000);
  files.AddFile("/card/b.mpg", "b", 2000);
  user.stopAfterChunks = 1;

  EXPECT_FALSE(Run());

  // Neither copy name may exist afterwards: the stop leaves no partial target and no open handle.
  EXPECT_FALSE(files.Exists("/out/19700101-001640.mpg"));
  EXPECT_FALSE(files.Exists("/out/19700101-003320.mpg"));
  EXPECT_TRUE(user.prompts.empty());
  EXPECT_EQ(files.openHandles(), 0);
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].outcome, FileOutcome::Aborted);
}

TEST_F(PassSafety, AStopAskedWhileAFailureIsPendingAsksNothing) {
  files.AddFile("/card/a.mpg", "a");
  files.FailOn("OpenSource", "/card/a.mpg", {5});
  // A stop asked before any chunk ends the pass before a.mpg is opened. The planned open failure
  // never occurs, so nothing is asked.
  user.stopAfterChunks = 0;
  EXPECT_FALSE(Run());
  EXPECT_TRUE(user.prompts.empty());
  EXPECT_TRUE(files.CallsOf("OpenSource").empty());
}

TEST_F(PassSafety, AFailedCommitIsAskedOnceAndRetryStartsAfresh) {
  // The host leaves nothing under the name after a failed commit (a folder
  // flush that failed after the rename is rolled back), so Retry creates the
  // copy anew instead of meeting "already exists".
  files.AddFile("/card/a.mpg", "a");
  files.FailOn("CommitTarget", "/out/20090627-093350.mpg", {5});
  user.answers = {Answer::Retry};

  EXPECT_TRUE(Run());

  ASSERT_EQ(user.prompts.size(), 1u);
  // Two creates, one for the first attempt and one for the retry after the failed commit.
  EXPECT_EQ(files.CallsOf("CreateTarget").size(), 2u);
  EXPECT_EQ(files.Bytes("/out/20090627-093350.mpg"), "a");
  EXPECT_EQ(user.reports.back().outcome, FileOutcome::Copied);
}

}  // namespace
}  // namespace vidmend::testing
