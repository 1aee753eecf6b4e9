// Hashed and verified copies: what lands under a name reads back as written.
#include <gtest/gtest.h>

#include "content_hash.h"
#include "card_pass.h"
#include "pass_plan.h"
#include "vidmend.h"

namespace vidmend::testing {
namespace {

using Answer = PromptAnswer;

// The path where each test expects the single recording to be copied.
constexpr char kTarget[] = "/out/20090627-093350.mpg";

// Runs a card pass with verification on; checks is a member so a test can change it before calling
// Run.
class VerifiedCopy : public CardPass {
 protected:
  VerifiedCopy() { checks.verify = true; }
  bool Run() { return CardPass::Run(checks); }

  CopyChecks checks;
};

// Add takes the bytes in pieces: "vid" then "mend" give the digest that later tests expect for the
// whole "vidmend". Reset returns to the empty-input digest.
TEST(ContentHashTest, GivesTheDigestsThatXxh128sumPrints) {
  ContentHash hash;
  EXPECT_EQ(hash.Hex(), "99aa06d3014798d86001c324468d497f");
  hash.Add("vid", 3);
  hash.Add("mend", 4);
  EXPECT_EQ(hash.Hex(), "cbf594f20d0c9af3f52f090b40ae34d0");
  hash.Reset();
  EXPECT_EQ(hash.Hex(), "99aa06d3014798d86001c324468d497f");
}

TEST_F(VerifiedCopy, ASoundCopyIsFlushedReadBackAndReportedVerified) {
  files.AddFile("/card/a.mpg", "vidmend");
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kTarget), "vidmend");
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_TRUE(user.reports[0].verified);
  EXPECT_EQ(user.reports[0].hash, "cbf594f20d0c9af3f52f090b40ae34d0");
  // Flushed and read back before the name is given.
  const auto& calls = files.calls;
  const auto flush = std::find(calls.begin(), calls.end(), std::string("FlushTarget ") + kTarget);
  const auto commit = std::find(calls.begin(), calls.end(), std::string("CommitTarget ") + kTarget);
  // The flush must be recorded before the commit that gives the copy its name.
  EXPECT_LT(flush, commit);
}

TEST_F(VerifiedCopy, ACopyThatReadsBackOtherwiseNeverKeepsTheName) {
  // A byte past the first chunk, so the difference shows only in the hash.
  const std::string recording(3 << 20, 'r');
  struct Case {
    Answer answer;
    bool copyExists;
  };
  // Ignore and Abort leave nothing under the name. Retry writes again and ends with a verified
  // copy, so the second write reads back intact.
  for (const Case& c : {Case{Answer::Ignore, false}, Case{Answer::Abort, false},
                        Case{Answer::Retry, true}}) {
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile("/card/a.mpg", recording);
    host.flippedByte = (1 << 20) + 5;
    ScriptedUser asked;
    asked.answers = {c.answer};

    CopyDirectory(Host{host, asked}, options, checks);

    ASSERT_EQ(asked.prompts.size(), 1u);
    EXPECT_EQ(asked.prompts[0].rfind("Failed to write file 20090627-093350.mpg with error code "
                                     "23\n\nData error (cyclic redundancy check).\n\nDo you",
                                     0),
              0u);
    EXPECT_EQ(host.Exists(kTarget), c.copyExists);
    if (c.copyExists) {
      EXPECT_EQ(host.Bytes(kTarget), recording);
      EXPECT_TRUE(asked.reports.back().verified);
    }
    // Every handle opened for the failed copy and any retried copy is closed again.
    EXPECT_EQ(host.openHandles(), 0);
  }
}

TEST_F(VerifiedCopy, AFailedFlushOrReadBackIsAFailedWrite) {
  // A failure in either step, given as error code 5, is reported like a failed write; once
  // ignored, it leaves no copy under the name.
  for (const char* operation : {"FlushTarget", "ReadBack"}) {
    FakeFileHost host;
    AddCardAndOut(host);
    host.AddFile("/card/a.mpg", "a");
    host.FailOn(operation, kTarget, {5});
    ScriptedUser asked;
    asked.answers = {Answer::Ignore};
    EXPECT_TRUE(CopyDirectory(Host{host, asked}, options, checks));
    ASSERT_EQ(asked.prompts.size(), 1u) << operation;
    EXPECT_NE(asked.prompts[0].find("error code 5\n"), std::string::npos);
    EXPECT_FALSE(host.Exists(kTarget)) << operation;
  }
}

TEST_F(VerifiedCopy, HashingAloneReadsNothingBack) {
  files.AddFile("/card/a.mpg", "vidmend");
  // The first check on and the second off: the report carries the digest, but nothing is flushed
  // and verified stays false.
  checks = CopyChecks{true, false};
  EXPECT_TRUE(Run());
  EXPECT_TRUE(files.CallsOf("FlushTarget").empty());
  EXPECT_EQ(user.reports[0].hash, "cbf594f20d0c9af3f52f090b40ae34d0");
  EXPECT_FALSE(user.reports[0].verified);
}

TEST_F(VerifiedCopy, ThePlanCountsWhatThePassWillTakeWithoutOpeningIt) {
  files.AddFile("/card/a.mpg", std::string(1000, 'a'));
  files.AddFolder("/card/sub");
  files.AddFile("/card/sub/b.MPG", std::string(24, 'b'));
  files.AddFile("/card/sub/notes.txt", "n");
  files.AddSpecial("/card/sub/fifo.mpg");
  files.AddFolder("/card/out");
  files.AddFile("/card/out/earlier.mpg", "copy");
  options.toDirectory = "/card/out/";
  options.copyFromSubDirs = true;

  // Only a.mpg and sub/b.MPG count: the extension matches in either case, notes.txt and the
  // special fifo are skipped, and the target folder inside the card is not walked. That gives 1000
  // + 24 = 1024 bytes, found without opening any source.
  const PassPlan plan = PlanPass(files, options, false);

  EXPECT_EQ(plan.files, 2u);
  EXPECT_EQ(plan.bytes, 1024u);
  EXPECT_TRUE(files.CallsOf("OpenSource").empty());
}

}  // namespace
}  // namespace vidmend::testing
