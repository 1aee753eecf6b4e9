// --dry-run tells what the real run would do: the same copies, the same
// questions with their own codes, the same byte count and exit status.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli_run_fixture.h"
#include "recordings.h"
#include "terminal_user.h"
#include "tmpfs_mount.h"

namespace vidmend::testing {
namespace {

using cli::HumanSize;

class DryRunTest : public CliRunTest {
 protected:
  // Runs with --dry-run first, then for real; both must end alike.
  std::pair<CliResult, CliResult> RunBoth(std::vector<std::string> arguments) {
    std::vector<std::string> dry = arguments;
    dry.insert(dry.begin(), "--dry-run");
    const CliResult pretended = Run(dry);
    EXPECT_EQ(TreeOf(target), treeBefore_) << "the dry run changed the target";
    return {pretended, Run(arguments)};
  }

  void Remember() { treeBefore_ = TreeOf(target); }

 private:
  std::vector<std::string> treeBefore_;
};

TEST_F(DryRunTest, TwoRecordingsOfOneSecondMeetTheSameQuestion) {
  // Of a and b, whichever comes first is copied; both are of one size. With
  // -f as without it, the second never replaces the copy of the first.
  const Recording a = NarrowRecording(0x23);
  const Recording b = NarrowRecording(0x33);
  WriteFile(source + "/a.mpg", a.source, RecordedAt());
  WriteFile(source + "/b.mpg", b.source, RecordedAt());
  WriteFile(source + "/c.mpg", LongRecording().source, RecordedAt() + 60);
  const std::string bytes = HumanSize(a.copy.size() + LongRecording().copy.size());

  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "with -f" : "without -f");
    std::filesystem::remove_all(target);
    MakeFolders(target);
    Remember();
    std::vector<std::string> arguments = {"--on-error=ignore", source, target};
    if (overwrite) arguments.insert(arguments.begin(), "-f");

    const auto [dry, real] = RunBoth(arguments);
    EXPECT_TRUE(real.exited && real.exitCode == 3) << Describe(real);
    EXPECT_TRUE(dry.exited && dry.exitCode == 3) << Describe(dry);
    for (const CliResult* r : {&dry, &real}) {
      EXPECT_EQ(CountOf(r->err, "error code 17 (File exists)"), 1) << Describe(*r);
    }
    // The same count of files and bytes.
    EXPECT_NE(dry.out.find("2 files to copy, " + bytes + ", 1 skipped"), std::string::npos)
        << Describe(dry);
    EXPECT_NE(real.out.find("2 files copied, " + bytes), std::string::npos)
        << Describe(real);
  }
}

TEST_F(DryRunTest, ReadOnlyTargetMeetsTheWriteFailure) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  const TmpfsMount mount(target, "ro,size=64k");
  if (!mount.error().empty()) GTEST_SKIP() << mount.error();
  Remember();

  const auto [dry, real] = RunBoth({"--on-error=abort", source, target});
  for (const CliResult* r : {&dry, &real}) {
    EXPECT_TRUE(r->exited && r->exitCode == 1) << Describe(*r);
    EXPECT_NE(r->err.find("error code 30 (Read-only file system)"), std::string::npos)
        << Describe(*r);
  }
}

// Every failure says its own code, whatever failed before it.
TEST_F(DryRunTest, EachFailureCarriesItsOwnCode) {
  const Recording b = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", b.source, RecordedAt());
  WriteFile(source + "/b.mpg", b.source, RecordedAt());  // "exists" for one of them
  MakeFolders(source + "/sub");                          // walked after the files above
  std::filesystem::create_symlink(source + "/gone", source + "/sub/dangling.mpg");
  Remember();

  const auto [dry, real] = RunBoth({"-r", "--on-error=ignore", source, target});
  for (const CliResult* r : {&dry, &real}) {
    EXPECT_TRUE(r->exited && r->exitCode == 3) << Describe(*r);
    EXPECT_NE(r->err.find("dangling.mpg with error code 2 (No such file or directory)"),
              std::string::npos)
        << Describe(*r);
  }
}

// The name of a date folder that the pass would make is held already.
TEST_F(DryRunTest, DateFolderNameHeldByAnotherEntry) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  const std::string folder = target + "/2009-06-27";
  const struct {
    const char* name;
    std::function<void()> hold;
    const char* says;
  } cases[] = {
      {"a file", [&] { WriteFile(folder, "bytes"); }, "error code 20 (Not a directory)"},
      {"a link to nowhere", [&] { std::filesystem::create_symlink(target + "/gone", folder); },
       "error code 17 (File exists)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder);
    c.hold();
    Remember();
    const auto [dry, real] = RunBoth({"-d", "--on-error=ignore", source, target});
    for (const CliResult* r : {&dry, &real}) {
      EXPECT_TRUE(r->exited && r->exitCode == 3) << Describe(*r);
      EXPECT_NE(r->err.find(c.says), std::string::npos) << Describe(*r);
    }
  }
}

TEST_F(DryRunTest, OverwriteMeetsAFolderAtTheName) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  MakeFolders(target + "/20090627-093350.mpg");
  Remember();

  const auto [dry, real] = RunBoth({"-f", "--on-error=ignore", source, target});
  for (const CliResult* r : {&dry, &real}) {
    EXPECT_TRUE(r->exited && r->exitCode == 3) << Describe(*r);
    EXPECT_NE(r->err.find("error code 21 (Is a directory)"), std::string::npos) << Describe(*r);
  }
}

// The checksum list a run cannot open or may not append to ends the dry run
// as it ends the real one, before anything is copied; the dry run creates it
// nowhere.
TEST_F(DryRunTest, ChecksumListIsMetAsTheRealRunMeetsIt) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0644), 0);
  WriteFile(scratch / "kept.mpg", "not a list");
  struct Case {
    const char* name;
    std::string list;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"in a folder that does not exist", scratch / "nonexistent/dir/list", 1,
       "No such file or directory"},
      {"a pipe", scratch / "fifo", 2, "not a regular file"},
      {"named as the recordings are", scratch / "kept.mpg", 2, "ends in .mpg"},
      {"in the source folder", source + "/list", 2, "lies in the source folder"},
      {"a folder", target, 2, "not a regular file"},
      {"a new list", scratch / "new.xxh128", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target + "/2009-06-27");
    for (const char* name : {"20090627-093350.mpg"}) std::filesystem::remove(target + "/" + name);
    std::filesystem::remove(scratch / "new.xxh128");
    Remember();
    const auto [dry, real] = RunBoth({"--checksums", c.list, source, target});
    EXPECT_TRUE(dry.exited && dry.exitCode == c.exitCode) << Describe(dry);
    EXPECT_TRUE(real.exited && real.exitCode == c.exitCode) << Describe(real);
    EXPECT_NE(dry.err.find(c.says), std::string::npos) << Describe(dry);
  }
  std::filesystem::remove(scratch / "new.xxh128");
  EXPECT_EQ(Run({"-n", "--checksums", scratch / "new.xxh128", source, target}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(scratch / "new.xxh128")) << "the dry run made the list";
}

}  // namespace
}  // namespace vidmend::testing
