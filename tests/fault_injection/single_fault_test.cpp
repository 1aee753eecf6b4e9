// One fault at one named call, where the walk found the program wrong: what
// the run must make of it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
// target: a removal that fails once is tried again, and the list goes; one
// that keeps failing is told once, and the next run into the target clears it
// away.
TEST_F(CliRunTest, AListOfTemporariesThatStaysIsToldAndGoesWithTheNextRun) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  const std::vector<std::string> arguments = {"--on-error=abort", "-f", source, target};
  for (const bool lasting : {false, true}) {
    SCOPED_TRACE(lasting ? "every removal fails" : "one removal fails");
    WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));
    std::vector<std::string> environment = {"VIDMEND_FAULT_FUNCTIONS=unlink"};
    if (lasting) environment.push_back("VIDMEND_FAULT_ONWARD=1");

    const CliResult r =
        RunWithFault({arguments, environment}, Fault{{1, "unlink", ""}, "EIO"}, scratch.path());

    EXPECT_TRUE(r.exited && r.exitCode == (lasting ? 3 : 0)) << Describe(r);
    EXPECT_EQ(CountOf(r.err, "cannot clear away the temporary files below " + target +
                                 "/: error code 5 (Input/output error)"),
              lasting ? 1 : 0)
        << Describe(r);
    EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), NarrowRecording(0x23).copy);
    const CliResult next = RunPlain({arguments, {}}, scratch.path());
    EXPECT_TRUE(next.exited && next.exitCode == 0) << Describe(next);
    EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
  }
}

// On a file system that keeps no user attributes (as the injected "not
// supported" makes of this one), the times of a file under repair are kept in
// a hidden file beside its name. A bad file there is named, not blamed on the
// recording; and a file of two names is not written, as a record beside one
// name is never found through the other.
TEST_F(CliRunTest, TimesRecordBesideTheFileIsNamedWhereItFails) {
  const std::string recording = source + "/a.mpg";
  const std::string record = source + "/.a.mpg.vidmend-times";
  const std::string unmended = CamcorderPack(DisplayWidth::w720) + std::string(2048, 'y');
  struct Case {
    const char* name;
    const char* function;  // its first call says "not supported"
    std::function<void()> make;
    std::string says;
  };
  const Case cases[] = {
      {"record a link", "fgetxattr",
       [&] { ASSERT_EQ(::symlink((scratch / "elsewhere").c_str(), record.c_str()), 0); },
       "its times record " + record + ": Too many levels of symbolic links"},
      {"record a pipe", "fgetxattr", [&] { ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0); },
       "its times record " + record + ": not a regular file"},
      {"a second name", "fsetxattr",
       [&] { ASSERT_EQ(::link(recording.c_str(), (target + "/b.mpg").c_str()), 0); },
       "its times could not be kept before it was mended: it has 2 names (hard links), and the "
       "file system keeps no attribute to hold its times with the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(record);
    std::filesystem::remove(target + "/b.mpg");
    WriteFile(recording, unmended, RecordedAt());
    c.make();
    const CliResult r = RunWithFault({{"--repair", recording},
                                      {std::string("VIDMEND_FAULT_FUNCTIONS=") + c.function}},
                                     Fault{{1, c.function, ""}, "EOPNOTSUPP"}, scratch.path());
    EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
    EXPECT_EQ(CountOf(r.out, "error: " + recording + ": " + c.says + "\n"), 1) << Describe(r);
    EXPECT_EQ(ReadFile(recording), unmended);
    EXPECT_EQ(ModifiedTime(recording), RecordedAt());
  }
}

}  // namespace
}  // namespace vidmend::testing
