// What a killed run left in the target: its temporary files, listed in the
// journal at the top of the target, go with the next run into it, wherever
// below it they lie and however that run goes; other files stay.
#include <gtest/gtest.h>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

struct LeftoverCase {
  const char* name;
  std::vector<std::string> options;
  bool withRecording;  // else the card is empty
  bool nameTaken;      // by another file, so that the run aborts at its question
  int exitCode;
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class LeftoverTest : public CliRunTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverTest, KilledRunsTemporariesGoAndNothingElse) {
  const LeftoverCase& c = GetParam();
  if (c.withRecording) WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  // A killed run wrote into another date folder than this run will.
  const std::string stale = "2001-02-03/.20010203-040506.mpg.vidmend-Ab12Cd";
  const std::string lookalike = "2001-02-03/20010203-040506.mpg.vidmend-Cd34Ef";
  WriteFile(target + "/" + stale, "half a copy");
  WriteFile(target + "/" + lookalike, "the user's own file");
  WriteFile(target + "/.vidmend-temporaries", stale + '\0' + lookalike + '\0');
  const std::string copy = "2009-06-27/20090627-093350.mpg";
  if (c.nameTaken) WriteFile(target + "/" + copy, "another file");

  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"-d", source, target});
  const CliResult r = Run(arguments);
  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);

  std::vector<std::string> expected = {"2001-02-03/", lookalike};
  const bool dryRun = !c.options.empty() && c.options[0] == "-n";
  if ((c.withRecording && !dryRun) || c.nameTaken) {
    expected.insert(expected.end(), {"2009-06-27/", copy});
  }
  EXPECT_EQ(TreeOf(target), expected);
}

INSTANTIATE_TEST_SUITE_P(
    CopyRun, LeftoverTest,
    ::testing::Values(LeftoverCase{"copy", {}, true, false, 0},
                      LeftoverCase{"nothing_to_copy", {}, false, false, 0},
                      LeftoverCase{"dry_run", {"-n"}, true, false, 0},
                      LeftoverCase{"aborted_at_the_first_question", {"--on-error=abort"}, true,
                                   true, 1}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vidmend::testing
