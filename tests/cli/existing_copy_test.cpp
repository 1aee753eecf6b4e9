// A copy that exists already: what each answer to the question about it, and
// each --on-error policy, makes of the run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

constexpr char kPromptAboutCopy[] = "Failed to write file 20090627-093350.mpg";

struct ExistingCopyCase {
  const char* name;
  std::vector<std::string> options;
  std::optional<std::string> answers;  // piped in; none: stdin is /dev/null
  int exitCode;
  bool replaced;
  int prompts;    // how often the failure is put to the user
  int questions;  // how often an answer is read
};

void PrintTo(const ExistingCopyCase& c, std::ostream* out) { *out << c.name; }

class ExistingCopyTest : public CliRunTest,
                         public ::testing::WithParamInterface<ExistingCopyCase> {};

TEST_P(ExistingCopyTest, IsKeptOrReplacedAsAnswered) {
  const ExistingCopyCase& c = GetParam();
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  const std::time_t oldTime = UtcTime(2001, 2, 3, 4, 5, 6);
  const std::string copy = target + "/20090627-093350.mpg";
  WriteFile(copy, "an earlier copy", oldTime);

  std::vector<std::string> arguments = c.options;
  arguments.push_back(source);
  arguments.push_back(target);
  const CliResult r = Run(arguments, c.answers);
  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);

  if (c.replaced) {
    EXPECT_TRUE(SameBytes(recording.copy, ReadFile(copy)));
    EXPECT_EQ(ModifiedTime(copy), RecordedAt());
  } else {
    EXPECT_EQ(ReadFile(copy), "an earlier copy");
    EXPECT_EQ(ModifiedTime(copy), oldTime);
  }
  // No temporary file is left behind, whatever the answer.
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
  EXPECT_EQ(CountOf(r.err, kPromptAboutCopy), c.prompts) << Describe(r);
  EXPECT_EQ(CountOf(r.err, kQuestion), c.questions) << Describe(r);
  if (c.prompts > 0) {
    EXPECT_NE(r.err.find("File probably already exists."), std::string::npos) << Describe(r);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CopyRun, ExistingCopyTest,
    ::testing::Values(
        ExistingCopyCase{"ignore", {"--on-error=ignore"}, std::nullopt, 3, false, 1, 0},
        ExistingCopyCase{"abort", {"--on-error=abort"}, std::nullopt, 1, false, 1, 0},
        ExistingCopyCase{"default_without_terminal_aborts", {}, std::nullopt, 1, false, 1, 0},
        ExistingCopyCase{"ask_at_end_of_input", {"--on-error=ask"}, std::nullopt, 1, false, 1, 1},
        ExistingCopyCase{"ask_answered_abort", {"--on-error=ask"}, "a\n", 1, false, 1, 1},
        ExistingCopyCase{"ask_answered_ignore", {"--on-error=ask"}, "I\n", 3, false, 1, 1},
        ExistingCopyCase{"ask_retry_then_ignore", {"--on-error=ask"}, "r\ni\n", 3, false, 2, 2},
        ExistingCopyCase{"ask_retry_then_end_of_input", {"--on-error=ask"}, "retry\n", 1, false,
                         2, 2},
        ExistingCopyCase{"ask_answer_without_newline", {"--on-error=ask"}, "i", 3, false, 1, 1},
        ExistingCopyCase{"overwrite", {"-f"}, std::nullopt, 0, true, 0, 0},
        ExistingCopyCase{"overwrite_ask", {"-f", "--on-error=ask"}, std::nullopt, 0, true, 0,
                         0}),
    [](const ::testing::TestParamInfo<ExistingCopyCase>& info) { return info.param.name; });

TEST_F(CliRunTest, OtherCopiesGoOnAfterIgnore) {
  const Recording first = NarrowRecording(0x23);
  const Recording second = NarrowRecording(0x33);
  WriteFile(source + "/a.mpg", first.source, RecordedAt());
  WriteFile(source + "/b.mpg", second.source, UtcTime(2009, 6, 27, 9, 40, 0));
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));

  const CliResult r = Run({"--on-error=ignore", source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
  EXPECT_TRUE(SameBytes(second.copy, ReadFile(target + "/20090627-094000.mpg")));
}

// A child that keeps asking, as a program that loops on a failure would, is
// stopped once past the cap on questions and fails the test at once.
TEST_F(CliRunTest, ChildAskingWithoutEndIsStoppedAtTheQuestionCap) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));
  std::string retries;
  for (int i = 0; i < 2 * kQuestionCap; ++i) retries += "r\n";

  // The input stays open: the child would wait for more answers for ever.
  CliProcess child({"--on-error=ask", source, target}, scratch.path(), CliInput::OpenPipe);
  child.WriteInput(retries);
  bool ended = false;
  EXPECT_NONFATAL_FAILURE(ended = child.Wait(kHangLimit), "stopped as looping");
  const CliResult r = child.Result();
  EXPECT_TRUE(ended) << Describe(r);
  EXPECT_EQ(r.signal, SIGKILL) << Describe(r);
  EXPECT_NE(r.runaway.find("questions"), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
}

// Without a terminal and without --on-error the run aborts at the first
// question; it must not sit waiting on an input that never ends.
TEST_F(CliRunTest, DefaultPolicyNeverWaitsOnAnOpenInput) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));

  CliProcess child({source, target}, scratch.path(), CliInput::OpenPipe);
  const bool ended = child.Wait(std::chrono::seconds(30));
  if (!ended) child.Kill(SIGKILL);
  const CliResult r = child.Result();
  ASSERT_TRUE(ended) << "vidmend-cli waited for an answer on a pipe\n" << Describe(r);
  EXPECT_TRUE(r.exited && r.exitCode == 1) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
}

}  // namespace
}  // namespace vidmend::testing
