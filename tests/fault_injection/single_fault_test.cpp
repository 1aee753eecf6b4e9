// One fault at one named call, where the walk found the program wrong: what
// the run must make of it.
#include <gtest/gtest.h>

#include <filesystem>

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

// The list of temporaries that a replacing copy keeps at the top of the
// target cannot be removed at the end: the run says so and exits 3, and the
// next run into the target clears it away.
TEST_F(CliRunTest, AListOfTemporariesThatStaysIsToldAndGoesWithTheNextRun) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));
  const std::vector<std::string> arguments = {"--on-error=abort", "-f", source, target};

  const CliResult r = RunWithFault({arguments, {"VIDMEND_FAULT_FUNCTIONS=unlink"}},
                                   Fault{{1, "unlink", ""}, "EIO"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("cannot clear away the temporary files below " + target +
                       "/: error code 5 (Input/output error)"),
            std::string::npos)
      << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), NarrowRecording(0x23).copy);
  const CliResult next = RunPlain({arguments, {}}, scratch.path());
  EXPECT_TRUE(next.exited && next.exitCode == 0) << Describe(next);
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
}

}  // namespace
}  // namespace vidmend::testing

namespace vidmend::testing {
namespace {

// A byte of one copy that reads back other than written (a disk that lost a
// bit between the write and the read back): that destination is named and
// lacks the copy, the other holds it, and the card is not safe to format.
TEST_F(CliRunTest, ACopyChangedOnItsDiskIsMissingThereAndTheCardNotSafe) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  const std::string backup = scratch / "backup";
  MakeFolders(backup);
  const std::vector<std::string> arguments = {"--on-error=ignore", "--verify", "--also", backup,
                                              source, target};

  // The first pread is the first read back of one of the two copies.
  const CliResult r = RunWithFault({arguments, {"VIDMEND_FAULT_FUNCTIONS=pread,pread64"}},
                                   Fault{{1, "pread", ""}, "flip"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  const std::string name = "/20090627-093350.mpg";
  const bool inTarget = std::filesystem::exists(target + name);
  const bool inBackup = std::filesystem::exists(backup + name);
  ASSERT_NE(inTarget, inBackup) << Describe(r);
  const std::string changed = (inTarget ? backup : target) + name;
  EXPECT_NE(r.err.find("Failed to write file " + changed), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile((inTarget ? target : backup) + name), recording.copy);
  EXPECT_NE(r.out.find("Not safe to format yet: 1 recording not in every folder (a.mpg)"),
            std::string::npos)
      << Describe(r);
}

}  // namespace
}  // namespace vidmend::testing
