// A pass into several destinations: each recording read once, each copy
// committed, read back and asked about in its own destination.
#include <gtest/gtest.h>

#include "card_pass.h"
#include "destination_workers.h"
#include "format_verdict.h"
#include "vidmend.h"

#include <atomic>
#include <thread>

namespace vidmend::testing {
namespace {

using Answer = PromptAnswer;

// The copy's file name, then its full path in the /out target and in the /bak backup.
constexpr char kName[] = "20090627-093350.mpg";
constexpr char kOut[] = "/out/20090627-093350.mpg";
constexpr char kBackup[] = "/bak/20090627-093350.mpg";

// CardPass with /bak added as a second destination and read-back verification on. Run hands over
// the tally so per-pass lists such as notEverywhere can be checked.
class BackupPass : public CardPass {
 protected:
  BackupPass() {
    files.AddFolder("/bak");
    options.alsoDirectories = {"/bak/"};
    checks.verify = true;
  }
  bool Run() { return CopyDirectory(Host{files, user}, options, checks, &tally); }

  CopyChecks checks;
  PassTally tally;
};

TEST_F(BackupPass, EachRecordingIsReadOnceAndLandsWholeInEveryDestination) {
  const std::string recording(3 << 20, 'r');  // three chunks
  files.AddFile("/card/a.mpg", recording);
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kOut), recording);
  EXPECT_EQ(files.Bytes(kBackup), recording);
  // The bytes read from the source equal its size: one read fed both destinations.
  EXPECT_EQ(files.bytesRead["/card/a.mpg"], recording.size());
  ASSERT_EQ(user.reports.size(), 1u);
  const FileReport& report = user.reports[0];
  EXPECT_EQ(report.outcome, FileOutcome::Copied);
  ASSERT_EQ(report.copies.size(), 2u);
  for (const DestinationCopy& copy : report.copies) {
    EXPECT_EQ(copy.state, CopyState::Made) << copy.folder;
    EXPECT_TRUE(copy.readBack) << copy.folder;
    EXPECT_TRUE(copy.creationTimeSet) << copy.folder;
  }
  // Copies are listed in destination order: index 0 is the target, index 1 the backup.
  EXPECT_EQ(report.copies[1].targetPath, kBackup);
  // Each copy is flushed, read back and dated before it is named.
  for (const char* path : {kOut, kBackup}) {
    // calls holds "Operation path" entries in call order. A flush missing from the list gives
    // end(), which fails EXPECT_LT against a found commit.
    const auto& calls = files.calls;
    const auto flush = std::find(calls.begin(), calls.end(), std::string("FlushTarget ") + path);
    const auto commit =
        std::find(calls.begin(), calls.end(), std::string("CommitTarget ") + path);
    EXPECT_LT(flush, commit) << path;
    EXPECT_NE(commit, calls.end()) << path;
  }
  EXPECT_TRUE(tally.notEverywhere.empty());
  // Every handle the pass opened must be closed again.
  EXPECT_EQ(files.openHandles(), 0);
}

// A failure in the backup alone, at each step of its copy, and each answer.
struct BackupFailure {
  const char* name;
  const char* operation;  // failed on the backup's copy; "" for a changed byte
  Answer answer;
  // Whether the backup file exists when the pass ends.
  bool backupMade;
  // CopyDirectory's expected result, and also whether b.mpg still reaches /bak.
  bool passGoesOn;
};

// Lets gtest print a case by its name.
void PrintTo(const BackupFailure& c, std::ostream* out) { *out << c.name; }

class BackupFails : public ::testing::TestWithParam<BackupFailure> {};

TEST_P(BackupFails, TheTargetGetsItsCopyAndTheBackupIsAskedAbout) {
  const BackupFailure& c = GetParam();
  FakeFileHost files;
  AddCardAndOut(files);
  files.AddFolder("/bak");
  const std::string recording(2 << 20, 'r');
  files.AddFile("/card/a.mpg", recording);
  // A second recording after a.mpg shows whether the pass went on past the answer.
  files.AddFile("/card/b.mpg", "second", 1246095290);
  // A named operation fails on the backup with error code 28. With none, one byte of the backup
  // copy at 1 MiB + 7 is changed, which only the read-back can catch.
  if (*c.operation) {
    files.FailOn(c.operation, kBackup, {28});
  } else {
    files.flippedByte = (1 << 20) + 7;
    files.flippedIn = kBackup;
  }
  ScriptedUser user;
  user.answers = {c.answer};
  CopyOptions options = CardToOut();
  options.alsoDirectories = {"/bak/"};
  CopyChecks checks;
  checks.verify = true;
  PassTally tally;

  // Abort ends the pass with false; Ignore and Retry let it go on.
  EXPECT_EQ(CopyDirectory(Host{files, user}, options, checks, &tally), c.passGoesOn);

  // Exactly one question is asked, and it names the backup path.
  ASSERT_EQ(user.prompts.size(), 1u);
  EXPECT_NE(user.prompts[0].find(kBackup), std::string::npos) << user.prompts[0];
  EXPECT_EQ(files.Bytes(kOut), recording);
  EXPECT_EQ(files.Exists(kBackup), c.backupMade);
  if (c.backupMade) {
    EXPECT_EQ(files.Bytes(kBackup), recording);
  }
  // The target's copy was written once; the source read again only for a Retry.
  EXPECT_EQ(files.CallsOf("CreateTarget").front(), kOut);
  EXPECT_EQ(files.bytesRead["/card/a.mpg"],
            recording.size() * (c.answer == Answer::Retry ? 2 : 1));
  EXPECT_EQ(files.Exists("/bak/20090627-093450.mpg"), c.passGoesOn);
  ASSERT_FALSE(user.reports.empty());
  const FileReport& first = user.reports[0];
  // The target's copy is Made in every case. The backup is Made only after a Retry, and a Missing
  // backup puts the file in notEverywhere.
  EXPECT_EQ(first.copies[0].state, CopyState::Made);
  EXPECT_EQ(first.copies[1].state, c.backupMade ? CopyState::Made : CopyState::Missing);
  EXPECT_EQ(tally.notEverywhere.size(), c.backupMade ? 0u : 1u);
  EXPECT_EQ(files.openHandles(), 0);
}

// Covers create, write, flush and commit failures and a changed byte, each with the answers that
// matter. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, BackupFails,
    ::testing::Values(
        BackupFailure{"CreateIgnore", "CreateTarget", Answer::Ignore, false, true},
        BackupFailure{"WriteIgnore", "Write", Answer::Ignore, false, true},
        BackupFailure{"WriteRetry", "Write", Answer::Retry, true, true},
        BackupFailure{"WriteAbort", "Write", Answer::Abort, false, false},
        BackupFailure{"FlushIgnore", "FlushTarget", Answer::Ignore, false, true},
        BackupFailure{"CommitIgnore", "CommitTarget", Answer::Ignore, false, true},
        BackupFailure{"CommitRetry", "CommitTarget", Answer::Retry, true, true},
        BackupFailure{"ChangedByteIgnore", "", Answer::Ignore, false, true},
        BackupFailure{"ChangedByteAbort", "", Answer::Abort, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed source read is one question for both destinations. After Ignore, neither copy exists
// and the file is reported Skipped.
TEST_F(BackupPass, AFailedReadIsAskedOnceForAllDestinations) {
  files.AddFile("/card/a.mpg", "vidmend");
  files.FailOn("Read", "/card/a.mpg", {5});
  user.answers = {Answer::Ignore};
  EXPECT_TRUE(Run());
  EXPECT_EQ(user.prompts.size(), 1u);
  EXPECT_FALSE(files.Exists(kOut));
  EXPECT_FALSE(files.Exists(kBackup));
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].outcome, FileOutcome::Skipped);
  EXPECT_EQ(files.openHandles(), 0);
}

// The failure is only in setting the backup's creation time. Yet after Abort, the target's copy is
// not named either.
TEST_F(BackupPass, AbortAtATimeQuestionNamesNothingAnywhere) {
  files.AddFile("/card/a.mpg", "vidmend");
  files.FailOn("SetCreationTime", kBackup, {5});
  user.answers = {Answer::Abort};
  EXPECT_FALSE(Run());
  EXPECT_FALSE(files.Exists(kOut));
  EXPECT_FALSE(files.Exists(kBackup));
  EXPECT_EQ(files.openHandles(), 0);
}

// The target already holds the same bytes, so CreateTarget is called only for the backup. A copy
// found AlreadyThere is not counted as not read back.
TEST_F(BackupPass, ACopyAlreadyInOneDestinationIsWrittenOnlyIntoTheOther) {
  files.AddFile("/card/a.mpg", "vidmend");
  files.AddFile(kOut, "vidmend");
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kBackup), "vidmend");
  EXPECT_EQ(files.CallsOf("CreateTarget"), std::vector<std::string>{kBackup});
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].copies[0].state, CopyState::AlreadyThere);
  EXPECT_EQ(user.reports[0].copies[1].state, CopyState::Made);
  EXPECT_TRUE(tally.notReadBack.empty());

  // Run again: at home everywhere, nothing written.
  ScriptedUser again;
  // Cleared so that the second run's CreateTarget list starts empty. The already-copied line names
  // the target's path.
  files.calls.clear();
  EXPECT_TRUE(CopyDirectory(Host{files, again}, options, checks));
  EXPECT_TRUE(files.CallsOf("CreateTarget").empty());
  EXPECT_EQ(again.alreadyCopied, std::vector<std::string>{"/card/a.mpg = " + std::string(kOut)});
}

// The backup's name is taken by other bytes, so the copy there gets the -1 suffix. The target
// keeps the plain name, and the older backup file is left as it was.
TEST_F(BackupPass, KeepBothNumbersTheNameOnlyWhereItIsTaken) {
  options.keepBoth = true;
  files.AddFile("/card/a.mpg", "vidmend");
  files.AddFile(kBackup, "another recording");
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kOut), "vidmend");
  EXPECT_EQ(files.Bytes("/bak/20090627-093350-1.mpg"), "vidmend");
  EXPECT_EQ(files.Bytes(kBackup), "another recording");
}

// With createSubDirs, each destination gets its own date folder for the copy.
TEST_F(BackupPass, DateFoldersAreMadeInEachDestination) {
  options.createSubDirs = true;
  files.AddFile("/card/a.mpg", "vidmend");
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(std::string("/out/2009-06-27/") + kName), "vidmend");
  EXPECT_EQ(files.Bytes(std::string("/bak/2009-06-27/") + kName), "vidmend");
}

// Runs the check both without threads and on threads, 200 rounds each. Jobs 0 and 2 must run
// exactly once, job 1 never, and none may still be running once RunEach returns. Without threads,
// never more than one job may run at a time.
TEST(DestinationWorkersTest, RunsEveryAskedJobOnceAndWaitsForAll) {
  for (const bool onThreads : {false, true}) {
    DestinationWorkers workers(3, onThreads);
    EXPECT_EQ(workers.OnThreads(), onThreads);
    for (int round = 0; round < 200; ++round) {
      std::atomic<int> runs[3] = {0, 0, 0};
      std::atomic<int> running{0};
      std::atomic<int> mostAtOnce{0};
      workers.RunEach({0, 2}, [&](std::size_t i) {
        const int now = ++running;
        int most = mostAtOnce.load();
        // Raises mostAtOnce to now unless another job already set it higher. On failure,
        // compare_exchange_weak reloads most, and the loop tests again.
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        ++runs[i];
        --running;
      });
      EXPECT_EQ(runs[0], 1);
      EXPECT_EQ(runs[1], 0);
      EXPECT_EQ(runs[2], 1);
      EXPECT_EQ(running, 0);
      if (!onThreads) {
        EXPECT_EQ(mostAtOnce, 1);
      }
    }
  }
}

TEST(DestinationWorkersTest, JobsOnThreadsRunAtOnce) {
  DestinationWorkers workers(2, true);
  // Each job waits for the other to have started: one after another would hang.
  std::atomic<int> started{0};
  workers.RunEach({0, 1}, [&](std::size_t) {
    ++started;
    while (started < 2) std::this_thread::yield();
  });
  // Both jobs started, and RunEach returned only after both had seen each other start.
  EXPECT_EQ(started, 2);
}

}  // namespace
}  // namespace vidmend::testing
