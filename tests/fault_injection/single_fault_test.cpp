// One fault at one named call, where the walk found the program wrong: what
// the run must make of it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>

#include "cli_run_fixture.h"
#include "injected_run.h"
#include "movie_sidecar_bytes.h"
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

using Calls = std::vector<FileCall>;

// The calls of run, traced once; what the traced run wrote in the target is
// cleared away, so that the faulted run starts as it did.
Calls CallsOf(const ProgramRun& run, const ScratchFolder& scratch, const std::string& target) {
  const std::string traceFolder = scratch / "trace";
  MakeFolders(traceFolder);
  Calls calls = TraceCalls(run, traceFolder).calls;
  std::filesystem::remove_all(target);
  MakeFolders(target);
  return calls;
}

// The nth call of function on path from `from` on, or calls.end().
Calls::const_iterator NextCall(const Calls& calls, Calls::const_iterator from,
                               const std::set<std::string>& functions, const std::string& path,
                               int nth = 1) {
  return std::find_if(from, calls.end(), [&](const FileCall& call) {
    return functions.count(call.function) != 0 && call.argument == path && --nth == 0;
  });
}

// The last look (stat) at path before the call at, or calls.end().
Calls::const_iterator LookBefore(const Calls& calls, Calls::const_iterator at,
                                 const std::string& path) {
  const auto look = std::find_if(std::make_reverse_iterator(at), calls.rend(),
                                 [&](const FileCall& call) {
                                   return call.function == "stat" && call.argument == path;
                                 });
  return look == calls.rend() ? calls.end() : std::prev(look.base());
}

// Two recordings of one second with -f: the second never replaces the copy
// the pass made of the first, even where the look-up of that copy's identity
// right after it took its name failed. The pass then knows the copy by its
// name alone.
TEST_F(CliRunTest, ACopyOfThisPassIsNeverReplacedThoughItsIdentityWasNotRead) {
  const Recording first = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", first.source, RecordedAt());
  WriteFile(source + "/b.mpg", LongRecording().source, RecordedAt());
  const std::string copy = target + "/20090627-093350.mpg";
  const ProgramRun run{{"--on-error=ignore", "-f", source, target}, {}};
  const Calls calls = CallsOf(run, scratch, target);
  const auto named = NextCall(calls, calls.begin(), {"linkat", "renameat2", "rename", "link"}, copy);
  const auto lookUp = NextCall(calls, named, {"stat"}, copy);
  ASSERT_NE(lookUp, calls.end()) << "no look-up of the copy after it took its name";

  const CliResult r = RunWithFault(run, Fault{*lookUp, "EIO"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("File exists"), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile(copy), first.copy);
  EXPECT_EQ(ModifiedTime(copy), RecordedAt());
}

// A source that another file takes the place of after the folder was listed:
// before the host looks at it, or between its look and its open. Either way
// the run reads nothing of the other file and says the file changed.
class ReplacedSourceTest : public CliRunTest, public ::testing::WithParamInterface<SingleFaultCase> {};

TEST_P(ReplacedSourceTest, ASourceReplacedAfterTheListingIsAReadFailure) {
  const std::string recording = source + "/a.mpg";
  WriteFile(recording, NarrowRecording(0x23).source, RecordedAt());
  const std::string other = scratch / "other.mpg";
  const ProgramRun run{{"--on-error=ignore", source, target}, {"VIDMEND_FAULT_SWAP_IN=" + other}};
  const Calls calls = CallsOf(run, scratch, target);
  const auto open = NextCall(calls, calls.begin(), {"open"}, recording);
  const auto look = LookBefore(calls, open, recording);
  ASSERT_NE(look, calls.end());
  WriteFile(other, LongRecording().source, RecordedAt());

  const auto at = std::string(GetParam().function) == "open" ? open : look;
  const CliResult r = RunWithFault(run, Fault{*at, "swap"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("the file changed"), std::string::npos) << Describe(r);
  EXPECT_TRUE(ReadFile(recording) == LongRecording().source) << "the other file was not swapped in";
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Moments, ReplacedSourceTest,
                         ::testing::Values(SingleFaultCase{"before_its_look", "stat"},
                                           SingleFaultCase{"between_its_look_and_open", "open"}),
                         [](const ::testing::TestParamInfo<SingleFaultCase>& info) {
                           return std::string(info.param.name);
                         });

// The comparison with a file already at the copy's name reads the source
// afresh: another file put in the source's place before that is no copy of
// the recording the pass holds open, whatever the file at the name holds.
TEST_F(CliRunTest, ASourceReplacedBeforeTheComparisonWithACopyHomeIsNotCopiedAlready) {
  const std::string recording = source + "/a.mpg";
  WriteFile(recording, NarrowRecording(0x23).source, RecordedAt());
  const std::string home = target + "/20090627-093350.mpg";
  WriteFile(home, LongRecording().copy, RecordedAt());
  const std::string other = scratch / "other.mpg";
  const ProgramRun run{{"--on-error=ignore", source, target}, {"VIDMEND_FAULT_SWAP_IN=" + other}};
  const Calls calls = CallsOf(run, scratch, target);
  const auto look = LookBefore(calls, NextCall(calls, calls.begin(), {"open"}, recording, 2), recording);
  ASSERT_NE(look, calls.end()) << "the source was not read afresh";
  WriteFile(home, LongRecording().copy, RecordedAt());
  WriteFile(other, LongRecording().source, RecordedAt());

  const CliResult r = RunWithFault(run, Fault{*look, "swap"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(r.out.find("already copied"), std::string::npos) << Describe(r);
  EXPECT_NE(r.err.find("File exists"), std::string::npos) << Describe(r);
  EXPECT_TRUE(ReadFile(home) == LongRecording().copy);
}

// A sidecar is what its look found: a link to a file of /proc put in its
// place between the look and the open is not read as the sidecar.
TEST_F(CliRunTest, ASidecarReplacedBetweenItsLookAndItsOpenIsNotRead) {
  WriteFile(source + "/MOV001.MOD", NarrowRecording(0x23).source, RecordedAt() + 86400);
  const std::string sidecar = source + "/MOV001.MOI";
  const auto bytes = SidecarBytes(SidecarFields{});
  WriteFile(sidecar, std::string(bytes.begin(), bytes.end()));
  const std::string link = scratch / "link.MOI";
  const ProgramRun run{{"--on-error=ignore", "-e", "MOD", "-t", "mpg", source, target},
                       {"VIDMEND_FAULT_SWAP_IN=" + link}};
  const Calls calls = CallsOf(run, scratch, target);
  const auto open = NextCall(calls, calls.begin(), {"open"}, sidecar);
  ASSERT_NE(open, calls.end()) << "the sidecar was not read";
  ASSERT_EQ(::symlink("/proc/self/status", link.c_str()), 0);

  const CliResult r = RunWithFault(run, Fault{*open, "swap"}, scratch.path());

  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_NE(r.out.find("(MOV001.MOI ignored: cannot be read)"), std::string::npos) << Describe(r);
}

}  // namespace
}  // namespace vidmend::testing
