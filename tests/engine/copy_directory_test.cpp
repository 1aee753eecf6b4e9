/*
 * Tests CopyDirectory, which copies recordings from a card folder to a target folder, names each
 * copy after its recording time, mends aspect blocks and carries the creation time. Each test
 * builds files on a FakeFileHost, can make a named host operation fail with a list of error codes,
 * scripts the user's Abort, Retry or Ignore answers, runs the pass, and then checks the files, the
 * recorded host calls, prompts, labels and reports. Copy names come from the third AddFile
 * argument, read as seconds since 1970: 1000 gives 19700101-001640, and 1246095290, sixty seconds
 * past the usual 093350, gives 093450. The parameterised suite fails one step at a time, answers
 * each way, and checks what is closed and in what order. Other tests cover retries, overwriting,
 * folder walking, links, separators and the leftovers sweep.
 */
#include <gtest/gtest.h>

#include "camcorder_pack.h"
#include "card_pass.h"
#include "formats/picture_format.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

using Answer = PromptAnswer;

using CopyPass = CardPass;

TEST_F(CopyPass, CopiesCorrectsNamesAndCarriesTheCreationTime) {
  const std::string recording = CamcorderPack(DisplayWidth::w720) + std::string(100, 'v') +
                                CamcorderPack(DisplayWidth::w540) + "tail";
  // The fourth argument, 4242, is the source's creation time, which the copy has to carry.
  files.AddFile("/card/MOV001.MPG", recording, 1246095230, 4242);

  EXPECT_TRUE(Run());

  const std::string copy = files.Bytes("/out/20090627-093350.mpg");
  ASSERT_EQ(copy.size(), recording.size());
  std::string expected = recording;
  // At byte 130 the 720 pack holds 0x0B 0x42 and the 704 pack holds 0x0B 0x02, so mending changes
  // only byte 131.
  expected[131] = 0x02;  // 720 -> 704
  // The 540 pack is not at a multiple of 2048 and stays as it is.
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(files.nodes.at("/out/20090627-093350.mpg").creationTime, 4242);
  EXPECT_EQ(user.labels[kStatusTargetLabel], "20090627-093350.mpg");
  EXPECT_EQ(user.labels[kStatusSourceLabel], "MOV001.MPG");
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].outcome, FileOutcome::Copied);
  EXPECT_EQ(user.reports[0].bytes, recording.size());
  EXPECT_EQ(user.reports[0].corrected720, 1u);
  EXPECT_TRUE(user.reports[0].creationTimeSet);
  EXPECT_TRUE(user.prompts.empty());
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(CopyPass, BlocksStayAlignedWhateverTheReadsDeliver) {
  // Packs at every block of a file longer than one chunk, read in odd pieces.
  std::string recording;
  for (int i = 0; i < 600; ++i) {
    // 600 whole packs alternating 720 and 540 make a file longer than one chunk, and reads limited
    // to 1000 bytes never line up with the 2048-byte blocks.
    recording += CamcorderPack(i % 2 ? DisplayWidth::w540 : DisplayWidth::w720);
  }
  recording += CamcorderPack(DisplayWidth::w540).substr(0, 904);  // short last block
  files.AddFile("/card/a.mpg", recording);
  files.readLimit = 1000;

  EXPECT_TRUE(Run());

  const std::string copy = files.Bytes("/out/20090627-093350.mpg");
  ASSERT_EQ(copy.size(), recording.size());
  std::string expected = recording;
  // The expected bytes come from mending every 2048-byte block separately, the 904-byte last block
  // included.
  for (std::size_t at = 0; at < expected.size(); at += kBlockSize) {
    CorrectPictureFormat(reinterpret_cast<std::uint8_t*>(expected.data() + at),
                         static_cast<std::uint32_t>(std::min(kBlockSize, expected.size() - at)));
  }
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(user.reports[0].corrected720, 300u);
  // 300 packs of 540 plus the short last block, which still holds the header at 36 and the
  // extension at 122, give 301.
  EXPECT_EQ(user.reports[0].corrected540Aspect, 301u);
}

TEST_F(CopyPass, EmptyFileIsCopiedEmptyWithItsTime) {
  files.AddFile("/card/empty.mpg", "", 1246095230, 99);
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes("/out/20090627-093350.mpg"), "");
  EXPECT_EQ(files.nodes.at("/out/20090627-093350.mpg").creationTime, 99);
  EXPECT_EQ(user.labels[kStatusSourceLabel], "empty.mpg");
}

TEST_F(CopyPass, NothingToDoLeavesLabelsAloneAndReturnsTrue) {
  // A source folder that does not exist is not a failure: the run returns true and asks nothing.
  options.fromDirectory = "/nowhere/";
  EXPECT_TRUE(Run());
  options.fromDirectory = "/card/";
  files.AddFile("/card/notes.txt", "x");
  EXPECT_TRUE(Run());
  EXPECT_TRUE(user.labels.empty());
  EXPECT_TRUE(user.prompts.empty());
  // Neither run records a FindClose.
  EXPECT_TRUE(files.CallsOf("FindClose").empty());
}

TEST_F(CopyPass, DotNamesAreNeverCopiedOrEntered) {
  files.AddFile("/card/.hidden.mpg", "h");
  files.AddFolder("/card/.thumbs");
  files.AddFile("/card/.thumbs/c.mpg", "t");
  options.copyFromSubDirs = true;
  EXPECT_TRUE(Run());
  EXPECT_TRUE(files.CallsOf("OpenSource").empty());
  // There are two searches: recordings by extension, then every entry for subfolders. No search is
  // made inside .thumbs, so it is never entered.
  EXPECT_EQ(files.CallsOf("FindFirst"), (std::vector<std::string>{"/card/*.mpg", "/card/*"}));
}

// One failure at each prompting step, answered each way.
struct PromptCase {
  // Name of the fake host operation that is made to fail.
  const char* operation;
  const char* path;
  // The answer to the single prompt that the failure raises.
  Answer answer;
  // What Run must return: false only when the answer ends the pass.
  bool result;
  // Whether a's copy must exist at the end.
  bool copyExists;
  // The prompt must begin with this text.
  const char* promptStart;
  std::vector<std::string> closes;  // files closed, in order (the listing is closed first)
};

// Gives a readable answer name for test names and failure output. "?" covers any value outside the
// three answers.
const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
  }
  return "?";
}

// GoogleTest calls this to print the parameter in failure messages.
void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.operation << " fails, " << AnswerName(c.answer);
}

// The CardPass setup, combined with the prompt case as the test parameter.
class PromptAnswers : public CopyPass, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptAnswers, ClosesWhatIsOpenAndGoesOnAsAnswered) {
  const PromptCase& c = GetParam();
  // The two sources are a minute apart, so their copies are named 093350 and 093450.
  files.AddFile("/card/a.mpg", "first", 1246095230);
  files.AddFile("/card/b.mpg", "second", 1246095290);
  // Each code in the list fails one call in turn. A single code fails only the first call, so a
  // Retry then succeeds.
  files.FailOn(c.operation, c.path, {5});
  user.answers = {c.answer};

  EXPECT_EQ(Run(), c.result);

  ASSERT_EQ(user.prompts.size(), 1u);
  // rfind at position 0 checks the prompt prefix.
  EXPECT_EQ(user.prompts[0].rfind(c.promptStart, 0), 0u) << user.prompts[0];
  EXPECT_EQ(files.Exists("/out/20090627-093350.mpg"), c.copyExists);
  // b.mpg is copied unless the run was aborted.
  EXPECT_EQ(files.Exists("/out/20090627-093450.mpg"), c.result);
  EXPECT_EQ(files.openHandles(), 0);
  std::vector<std::string> closes;
  for (const auto& call : files.calls) {
    if (call.rfind("Close", 0) == 0) closes.push_back(call);
  }
  // Only as many closes as the case lists are compared, so an empty list checks none.
  closes.resize(std::min(closes.size(), c.closes.size()));
  EXPECT_EQ(closes, c.closes);
}

// The source that the failures target, and the name its copy gets.
const char kA[] = "/card/a.mpg";
const char kTarget[] = "/out/20090627-093350.mpg";

INSTANTIATE_TEST_SUITE_P(
    EveryStep, PromptAnswers,
    ::testing::Values(
        PromptCase{"OpenSource", kA, Answer::Abort, false, false,
                   "Failed to read file a.mpg with error code 5.\n\n", {}},
        PromptCase{"OpenSource", kA, Answer::Ignore, true, false, "Failed to read file a.mpg",
                   {"CloseTarget /out/20090627-093450.mpg"}},
        PromptCase{"OpenSource", kA, Answer::Retry, true, true, "Failed to read file a.mpg",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        // A source whose time the search could not read, or that another
        // file replaced after the search, fails as a read does; Retry looks
        // at it afresh.
        PromptCase{"EntryTime", kA, Answer::Abort, false, false,
                   "Failed to read file a.mpg with error code 5.\n\n",
                   {"CloseSource /card/a.mpg"}},
        PromptCase{"EntryTime", kA, Answer::Ignore, true, false,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseSource /card/a.mpg", "CloseTarget /out/20090627-093450.mpg"}},
        PromptCase{"EntryTime", kA, Answer::Retry, true, true,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseSource /card/a.mpg", "CloseTarget /out/20090627-093350.mpg",
                    "CloseSource /card/a.mpg"}},
        PromptCase{"IsFoundFile", kA, Answer::Ignore, true, false,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseSource /card/a.mpg", "CloseTarget /out/20090627-093450.mpg"}},
        PromptCase{"IsFoundFile", kA, Answer::Retry, true, true,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseSource /card/a.mpg", "CloseTarget /out/20090627-093350.mpg",
                    "CloseSource /card/a.mpg"}},
        PromptCase{"CreateTarget", kTarget, Answer::Abort, false, false,
                   "Failed to write file 20090627-093350.mpg with error code 5\n\n"
                   "Access is denied.\n\n",
                   {"CloseSource /card/a.mpg"}},
        PromptCase{"CreateTarget", kTarget, Answer::Ignore, true, false,
                   "Failed to write file 20090627-093350.mpg", {"CloseSource /card/a.mpg"}},
        PromptCase{"CreateTarget", kTarget, Answer::Retry, true, true,
                   "Failed to write file 20090627-093350.mpg",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        // Abort at a time question leaves no copy: none bears its name
        // without its time. Ignore keeps it without the time.
        PromptCase{"GetCreationTime", kA, Answer::Abort, false, false,
                   "Failed to read file create date for a.mpg with error code 5..\n\n",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"GetCreationTime", kA, Answer::Ignore, true, true,
                   "Failed to read file create date for a.mpg",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"SetCreationTime", kTarget, Answer::Abort, false, false,
                   "Failed to write file create date to 20090627-093350.mpg with error code 5.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"SetCreationTime", kTarget, Answer::Retry, true, true,
                   "Failed to write file create date to 20090627-093350.mpg",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        // A write that fails inside the copy: no copy under the name, Retry
        // starts the file again from its first byte.
        PromptCase{"Write", kTarget, Answer::Abort, false, false,
                   "Failed to write file 20090627-093350.mpg with error code 5\n\nAccess is denied.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"Write", kTarget, Answer::Retry, true, true,
                   "Failed to write file 20090627-093350.mpg with error code 5\n\nAccess is denied.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseTarget /out/20090627-093350.mpg",
                    "CloseSource /card/a.mpg"}},
        PromptCase{"CommitTarget", kTarget, Answer::Ignore, true, false,
                   "Failed to write file 20090627-093350.mpg with error code 5\n\nAccess is denied.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"Read", kA, Answer::Ignore, true, false,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseSource /card/a.mpg"}},
        PromptCase{"Read", kA, Answer::Retry, true, true,
                   "Failed to read file a.mpg with error code 5.",
                   {"CloseTarget /out/20090627-093350.mpg", "CloseTarget /out/20090627-093350.mpg",
                    "CloseSource /card/a.mpg"}}),
    [](const ::testing::TestParamInfo<PromptCase>& info) {
      // Each operation and answer pair appears once, so names such as "OpenSourceAbort" stay
      // unique.
      return std::string(info.param.operation) + AnswerName(info.param.answer);
    });

TEST_F(CopyPass, RetryAfterAFailedWriteCopiesTheWholeFileOnce) {
  // Three MiB read 4096 bytes at a time, with two failed writes, each answered by Retry.
  files.AddFile("/card/a.mpg", std::string(3 * 1024 * 1024, 'r'));
  files.readLimit = 4096;
  files.FailOn("Write", kTarget, {28, 28});
  user.answers = {Answer::Retry, Answer::Retry};
  EXPECT_TRUE(Run());
  EXPECT_EQ(user.prompts.size(), 2u);
  // The exact bytes and byte count show that each Retry started the file again rather than
  // appending to what was already written.
  EXPECT_EQ(files.Bytes(kTarget), std::string(3 * 1024 * 1024, 'r'));
  EXPECT_EQ(user.reports.back().bytes, 3u * 1024 * 1024);
}

TEST_F(CopyPass, AFailedCopyLeavesTheFileItWouldHaveReplaced) {
  files.AddFile(kTarget, "old copy");
  files.AddFile("/card/a.mpg", "new recording");
  options.overwrite = true;
  // With overwrite on, a write that fails and is ignored must leave the earlier file untouched.
  files.FailOn("Write", kTarget, {28});
  user.answers = {Answer::Ignore};
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kTarget), "old copy");
}

TEST_F(CopyPass, ACopyTakesItsNameOnlyOnceItCarriesItsTime) {
  struct Case {
    const char* failing;  // the time operation that fails, or ""
    Answer answer;
    bool named;
    std::int64_t time;  // of the named copy
  };
  // Each case lists the failing time operation, the answer, whether the copy gets its name, and
  // the time it must then carry. An empty failing name means nothing fails.
  for (const Case& c : {Case{"", Answer::Abort, true, 4242},
                        Case{"GetCreationTime", Answer::Ignore, true,
                             FakeFileHost::kTimeOfTheCopy},
                        Case{"SetCreationTime", Answer::Ignore, true,
                             FakeFileHost::kTimeOfTheCopy},
                        Case{"SetCreationTime", Answer::Abort, false, 0}}) {
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile(kA, "a", 1246095230, 4242);
    // A name starting with 'G' is GetCreationTime, which fails on the source. Otherwise
    // SetCreationTime fails on the target.
    if (*c.failing) host.FailOn(c.failing, c.failing[0] == 'G' ? kA : kTarget, {5});
    ScriptedUser asked;
    asked.answers = {c.answer};

    CopyDirectory(Host{host, asked}, options);

    ASSERT_EQ(host.Exists(kTarget), c.named) << c.failing;
    // Never a time set on a named copy.
    const auto& calls = host.calls;
    // If the target was never committed, commit is the end, and the search below finds nothing.
    const auto commit = std::find(calls.begin(), calls.end(), std::string("CommitTarget ") + kTarget);
    EXPECT_EQ(std::find(commit, calls.end(), std::string("SetCreationTime ") + kTarget), calls.end())
        << c.failing;
    if (!c.named) continue;
    EXPECT_EQ(host.nodes.at(kTarget).creationTime, c.time) << c.failing;
    // Only a copy carrying the source's 4242 counts as having its time set.
    EXPECT_EQ(asked.reports.back().creationTimeSet, c.time == 4242) << c.failing;
  }
}

// With overwrite set, a copy that Ignore leaves without its time replaces no
// file: the one under its name stays and the source counts as skipped. Where
// nothing stands, the copy is kept without its time.
TEST_F(CopyPass, ACopyWithoutItsTimeReplacesNothing) {
  struct Case {
    const char* failing;
    bool earlierCopy;
    FileOutcome outcome;
  };
  for (const Case& c : {Case{"GetCreationTime", true, FileOutcome::Skipped},
                        Case{"SetCreationTime", true, FileOutcome::Skipped},
                        Case{"SetCreationTime", false, FileOutcome::Copied}}) {
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile(kA, "new recording", 1246095230, 4242);
    if (c.earlierCopy) host.AddFile(kTarget, "earlier copy", 1246095230, 99);
    // Same choice of path as above: reading the time fails on the source, and writing it fails on
    // the target.
    host.FailOn(c.failing, c.failing[0] == 'G' ? kA : kTarget, {5});
    ScriptedUser asked;
    asked.answers = {Answer::Ignore};
    options.overwrite = true;

    EXPECT_TRUE(CopyDirectory(Host{host, asked}, options)) << c.failing;

    ASSERT_EQ(asked.reports.size(), 1u);
    EXPECT_EQ(asked.reports[0].outcome, c.outcome) << c.failing;
    EXPECT_EQ(host.Bytes(kTarget), c.earlierCopy ? "earlier copy" : "new recording");
    // kTimeOfTheCopy is the time the fake host gives a copy whose time was never set.
    EXPECT_EQ(host.nodes.at(kTarget).creationTime, c.earlierCopy ? 99 : FakeFileHost::kTimeOfTheCopy);
  }
}

TEST_F(CopyPass, RetryAfterAFailedCommitCountsTheCopyOnce) {
  // Two chunks, both with blocks to mend; the commit fails after both.
  std::string recording;
  // 600 packs of 720 make two chunks, so blocks get mended in both before the commit fails.
  for (int i = 0; i < 600; ++i) recording += CamcorderPack(DisplayWidth::w720);
  files.AddFile(kA, recording);
  files.FailOn("CommitTarget", kTarget, {5});
  user.answers = {Answer::Retry};

  EXPECT_TRUE(Run());

  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].bytes, recording.size());
  // The count is 600 and not 1200, so the mends from the failed attempt are not added to the
  // report.
  EXPECT_EQ(user.reports[0].corrected720, 600u);
  // Retry after the commit creates the target a second time.
  EXPECT_EQ(files.CallsOf("CreateTarget").size(), 2u);
}

TEST_F(CopyPass, ADateFolderThatCannotBeMadeIsAskedAboutWithItsOwnError) {
  files.AddFile(kA, "a");
  options.createSubDirs = true;
  // No inodes left: the folder cannot be made, then can. Its one failure is
  // asked about, never retried unseen.
  files.FailOn("MakeDirectory", "/out/2009-06-27", {28});
  user.answers = {Answer::Retry};

  EXPECT_TRUE(Run());

  ASSERT_EQ(user.prompts.size(), 1u);
  // The folder failure is reported under the copy's name and with the folder's own code, 28.
  EXPECT_EQ(user.prompts[0].rfind("Failed to write file 20090627-093350.mpg with error code 28\n", 0),
            0u) << user.prompts[0];
  EXPECT_TRUE(files.Exists("/out/2009-06-27/20090627-093350.mpg"));
  // The folder fails before any target is created, so only one CreateTarget happens.
  EXPECT_EQ(files.CallsOf("CreateTarget").size(), 1u);
}

TEST_F(CopyPass, RetryKeepsAskingWithTheNewErrorCode) {
  files.AddFile("/card/a.mpg", "x");
  // The first attempt fails with 5 and the second with 32, and the second prompt has to show the
  // newer code.
  files.FailOn("OpenSource", kA, {5, 32});
  user.answers = {Answer::Retry, Answer::Retry};
  EXPECT_TRUE(Run());
  ASSERT_EQ(user.prompts.size(), 2u);
  EXPECT_NE(user.prompts[1].find("error code 32."), std::string::npos);
  EXPECT_TRUE(files.Exists(kTarget));
}

TEST_F(CopyPass, RetryAfterTheExistingFileWasMovedAwayDoesNotRenameAgain) {
  files.AddFile("/card/a.mpg", "x");
  options.createSubDirs = true;
  user.answers = {Answer::Retry};
  // Creating the target in the date folder fails once, and Retry has to succeed without making the
  // folder again.
  files.FailOn("CreateTarget", "/out/2009-06-27/20090627-093350.mpg", {80});
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.madeFolders, std::vector<std::string>{"/out/2009-06-27"});
  EXPECT_EQ(files.CallsOf("CreateTarget").size(), 2u);
  EXPECT_EQ(files.Bytes("/out/2009-06-27/20090627-093350.mpg"), "x");
}

// The status line names the file a question is about, not the one before it.
TEST(StatusLine, NamesTheFileOfEachQuestion) {
  // Records the target and source labels at the moment each question is asked.
  class LabelsAtQuestions : public ScriptedUser {
   public:
    std::vector<std::string> seen;  // "TARGET | SOURCE" at each question
    PromptAnswer AskAbortRetryIgnore(const std::string& text) override {
      // When opening b fails, the target label is still blank, so the status line never shows a's
      // copy during b's question.
      seen.push_back(labels[kStatusTargetLabel] + " | " + labels[kStatusSourceLabel]);
      return ScriptedUser::AskAbortRetryIgnore(text);
    }
  };
  const struct {
    const char* operation;
    const char* path;
    const char* seen;
  } cases[] = {
      {"OpenSource", "/card/b.mpg", " | b.mpg"},
      {"CreateTarget", "/out/20090627-093450.mpg", "20090627-093450.mpg | b.mpg"},
      {"Write", "/out/20090627-093450.mpg", "20090627-093450.mpg | b.mpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    FakeFileHost files;
    AddCardAndOut(files);
    files.AddFile("/card/a.mpg", "first", 1246095230);
    files.AddFile("/card/b.mpg", "second", 1246095290);
    files.FailOn(c.operation, c.path, {5});
    LabelsAtQuestions user;
    user.answers = {Answer::Ignore};
    EXPECT_TRUE(CopyDirectory(Host{files, user}, CardToOut()));
    EXPECT_EQ(user.seen, std::vector<std::string>{c.seen});
  }
}

TEST_F(CopyPass, TwoRecordingsOfTheSameSecondNeverReplaceEachOther) {
  for (bool overwrite : {false, true}) {
    FakeFileHost fresh;
    AddCardAndOut(fresh);
    // Both files get the same default time, so both want the same copy name.
    fresh.AddFile("/card/a.mpg", "first");
    fresh.AddFile("/card/b.mpg", "second");
    ScriptedUser asked;
    asked.answers = {Answer::Ignore};
    options.overwrite = overwrite;
    EXPECT_TRUE(CopyDirectory(Host{fresh, asked}, options));
    // Even with overwrite on, the second file raises a prompt rather than replacing the first
    // file's copy from the same run.
    ASSERT_EQ(asked.prompts.size(), 1u) << overwrite;
    EXPECT_NE(asked.prompts[0].find("File probably already exists."), std::string::npos);
    EXPECT_EQ(fresh.Bytes(kTarget), "first");
  }
}

TEST_F(CopyPass, OverwriteReplacesACopyFromAnEarlierRun) {
  files.AddFile(kTarget, "earlier run");
  files.AddFile("/card/a.mpg", "again");
  // A copy left by an earlier run is replaced without asking.
  options.overwrite = true;
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kTarget), "again");
  EXPECT_TRUE(user.prompts.empty());
}

TEST_F(CopyPass, SubFoldersLandInTheSameTargetFilesFirstDepthFirst) {
  files.AddFile("/card/z.mpg", "top", 1000);
  files.AddFolder("/card/a");
  files.AddFile("/card/a/one.mpg", "1", 2000);
  files.AddFolder("/card/a/deep");
  files.AddFile("/card/a/deep/two.mpg", "2", 3000);
  files.AddFolder("/card/b");
  files.AddFile("/card/b/three.MPG", "3", 4000);
  options.copyFromSubDirs = true;
  options.createSubDirs = true;
  EXPECT_TRUE(Run());
  std::vector<std::string> order;
  for (const auto& r : user.reports) order.push_back(r.sourcePath + " -> " + r.targetPath);
  // Files of a folder come before its subfolders, depth first. Every copy lands in the one date
  // folder, whatever its source folder, and three.MPG shows the extension match ignores case.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "/card/z.mpg -> /out/1970-01-01/19700101-001640.mpg",
                       "/card/a/one.mpg -> /out/1970-01-01/19700101-003320.mpg",
                       "/card/a/deep/two.mpg -> /out/1970-01-01/19700101-005000.mpg",
                       "/card/b/three.MPG -> /out/1970-01-01/19700101-010640.mpg"}));
}

TEST_F(CopyPass, AFolderNamedLikeARecordingPromptsThenIsWalked) {
  // The folder matches *.mpg, so the pass first tries to open it as a recording, which fails and
  // prompts, and then walks it as a folder.
  files.AddFolder("/card/trip.mpg");
  files.AddFile("/card/trip.mpg/inner.mpg", "in");
  options.copyFromSubDirs = true;
  user.answers = {Answer::Ignore};
  EXPECT_TRUE(Run());
  ASSERT_EQ(user.prompts.size(), 1u);
  EXPECT_EQ(user.prompts[0].rfind("Failed to read file trip.mpg", 0), 0u);
  EXPECT_EQ(files.Bytes(kTarget), "in");
}

TEST_F(CopyPass, AbortThreeLevelsDownEndsEveryLevel) {
  files.AddFolder("/card/1");
  files.AddFolder("/card/1/2");
  files.AddFolder("/card/1/2/3");
  files.AddFile("/card/1/2/3/bad.mpg", "x");
  files.AddFolder("/card/1/2/later");
  files.AddFile("/card/1/2/later/never.mpg", "x");
  files.AddFolder("/card/1/z");
  files.AddFolder("/card/z");
  files.FailOn("OpenSource", "/card/1/2/3/bad.mpg", {5});
  options.copyFromSubDirs = true;
  user.answers = {Answer::Abort};

  // Abort at the deepest level ends the whole walk with false and leaves no handle open.
  EXPECT_FALSE(Run());

  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_TRUE(files.CallsOf("OpenSource") == std::vector<std::string>{"/card/1/2/3/bad.mpg"});
  for (const auto& pattern : files.CallsOf("FindFirst")) {
    // No search is made in any folder reached after the failing file.
    EXPECT_EQ(pattern.find("later"), std::string::npos);
    EXPECT_EQ(pattern.find("z"), std::string::npos);
  }
}

TEST_F(CopyPass, AFolderReachedAgainThroughALinkIsNotEnteredTwice) {
  files.AddFolder("/card/sub");
  files.AddFile("/card/sub/a.mpg", "x");
  // The second argument makes sub/loop a link back to /card.
  files.AddFolder("/card/sub/loop", "/card");  // a link back to the top
  options.copyFromSubDirs = true;
  EXPECT_TRUE(Run());
  // Only the one file under sub is opened, so the link leads to no second visit of /card.
  EXPECT_EQ(files.CallsOf("OpenSource"), std::vector<std::string>{"/card/sub/a.mpg"});
  EXPECT_TRUE(user.prompts.empty());
}

TEST_F(CopyPass, TheSecondPassNeitherOpensNorEntersAFile) {
  files.AddFile("/card/locked.dat", "x");
  options.copyFromSubDirs = true;
  EXPECT_TRUE(Run());
  // locked.dat matches neither the extension search nor counts as a folder, so it is never opened
  // or searched into.
  EXPECT_EQ(files.CallsOf("FindFirst"), (std::vector<std::string>{"/card/*.mpg", "/card/*"}));
  EXPECT_TRUE(files.CallsOf("OpenSource").empty());
  EXPECT_TRUE(user.prompts.empty());
}

TEST_F(CopyPass, BackslashHostAppendsItsOwnSeparator) {
  FakeFileHost windows('\\');
  windows.AddFolder("E:\\card");
  windows.AddFolder("E:\\card\\sub");
  windows.AddFile("E:\\card\\sub\\a.mpg", "x");
  windows.AddFolder("E:\\Video");
  options.fromDirectory = "E:\\card\\";
  options.toDirectory = "E:\\Video\\";
  options.copyFromSubDirs = true;
  options.createSubDirs = true;
  // Date format 2 names the date folder day-month-year, as the checked path 27-06-2009 shows.
  options.dateFormat = 2;
  EXPECT_TRUE(CopyDirectory(Host{windows, user}, options));
  EXPECT_TRUE(windows.Exists("E:\\Video\\27-06-2009\\20090627-093350.mpg"));
}

// What killed runs left in the target goes before the first copy and again
// after the last, however the pass ends.
TEST_F(CopyPass, LeftoversGoBeforeAndAfterEveryPass) {
  files.AddFile("/card/a.mpg", "a");
  files.AddFile("/card/b.mpg", "b", 1246095290);
  for (const bool aborted : {false, true}) {
    // Clearing the calls keeps only this run's calls for the order check.
    files.calls.clear();
    // The failure is added only in the second iteration, and Abort there ends the run after a's
    // open.
    if (aborted) files.FailOn("OpenSource", "/card/a.mpg", {5});
    EXPECT_EQ(Run(), !aborted);
    std::vector<std::string> order;
    for (const std::string& call : files.calls) {
      if (call.rfind("RemoveLeftovers ", 0) == 0 || call.rfind("OpenSource ", 0) == 0 ||
          call.rfind("CloseSource ", 0) == 0) {
        order.push_back(call);
      }
    }
    const std::vector<std::string> expected =
        aborted ? std::vector<std::string>{"RemoveLeftovers /out/", "OpenSource /card/a.mpg",
                                           "RemoveLeftovers /out/"}
                : std::vector<std::string>{"RemoveLeftovers /out/", "OpenSource /card/a.mpg",
                                           "CloseSource /card/a.mpg", "OpenSource /card/b.mpg",
                                           "CloseSource /card/b.mpg", "RemoveLeftovers /out/"};
    EXPECT_EQ(order, expected);
  }
}

// What the first sweep could not remove the last tries again; only what then
// stays is told, with its reason.
TEST_F(CopyPass, LeftoversThatStayAfterTheLastSweepAreTold) {
  struct Case {
    std::vector<ErrorCode> sweepFailures;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {{5}, {}},
      {{5, 13}, {"leftovers /out/ 13"}},
  };
  files.AddFile("/card/a.mpg", "a");
  for (const Case& c : cases) {
    user.notices.clear();
    files.FailOn("RemoveLeftovers", "/out/", c.sweepFailures);
    EXPECT_TRUE(Run());
    EXPECT_EQ(user.notices, c.notices);
  }
}

TEST(TrailingSeparator, IsAddedOnlyWhereMissing) {
  EXPECT_EQ(WithTrailingSeparator("C:\\Cards", '\\'), "C:\\Cards\\");
  EXPECT_EQ(WithTrailingSeparator("C:\\Cards\\", '\\'), "C:\\Cards\\");
  EXPECT_EQ(WithTrailingSeparator("D:", '\\'), "D:\\");
  EXPECT_EQ(WithTrailingSeparator("", '\\'), "\\");
  EXPECT_EQ(WithTrailingSeparator("/media/card/", '/'), "/media/card/");
  // Only the given separator counts as already present, so a path ending in '/' still gets '\\'
  // appended.
  EXPECT_EQ(WithTrailingSeparator("C:/Cards/", '\\'), "C:/Cards/\\");
}

}  // namespace
}  // namespace vidmend::testing
