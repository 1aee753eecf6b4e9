// One fault at one named call, where the walk found the program wrong: what
// the run must make of it.
#include <gtest/gtest.h>

#include "cli_run_fixture.h"
#include "injected_run.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

struct SingleFaultCase {
  const char* name;
  const char* function;  // its first call fails with EIO
};

void PrintTo(const SingleFaultCase& c, std::ostream* out) { *out << c.name; }

class ReplacingCopyTest : public CliRunTest, public ::testing::WithParamInterface<SingleFaultCase> {};

// A copy that would replace a file it could not look at leaves that file as
// it was and names the failure.
TEST_P(ReplacingCopyTest, FailedLookAtTheFileToReplaceStopsItsReplacement) {
  const SingleFaultCase& c = GetParam();
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  const std::string copy = target + "/20090627-093350.mpg";
  const std::time_t earlier = UtcTime(2001, 2, 3, 4, 5, 6);
  WriteFile(copy, "an earlier copy", earlier);

  const ProgramRun run{{"--on-error=abort", "-f", source, target},
                       {std::string("VIDMEND_FAULT_FUNCTIONS=") + c.function}};
  const CliResult r = RunWithFault(run, Fault{{1, c.function, ""}, "EIO"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 1) << Describe(r);
  EXPECT_NE(r.err.find("Input/output error"), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile(copy), "an earlier copy");
  EXPECT_EQ(ModifiedTime(copy), earlier);
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
}

INSTANTIATE_TEST_SUITE_P(Calls, ReplacingCopyTest,
                         ::testing::Values(SingleFaultCase{"its_type", "lstat"},
                                           SingleFaultCase{"its_write_permission", "faccessat"}),
                         [](const ::testing::TestParamInfo<SingleFaultCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vidmend::testing
