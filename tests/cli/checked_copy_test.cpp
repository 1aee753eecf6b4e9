// vidmend-cli's checks of what lands on disk: read-back verification, the
// checksum list that xxh128sum checks on a later day, and the progress line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

class CheckedCopyTest : public CliRunTest {
 protected:
  // Runs xxh128sum -c on the list in the target folder; its exit status.
  int CheckList(const std::string& list) {
    const std::string command =
        "cd '" + target + "' && xxh128sum -c '" + list + "' >'" + scratch / "check.out" + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string list = scratch / "copies.xxh128";
};

TEST_F(CheckedCopyTest, VerifiedCopiesSaySoAndHoldTheCorrectedBytes) {
  const Recording recording = LongRecording();
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());

  const CliResult r = Run({"--verify", source, target});

  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("verified"), std::string::npos) << r.out;
  EXPECT_TRUE(SameBytes(recording.copy, ReadFile(target + "/20090627-093350.mpg")));
  EXPECT_EQ(VisibleTreeOf(target), TreeOf(target));  // nothing left beside the copy
}

TEST_F(CheckedCopyTest, TheChecksumListChecksTheCopiesOnALaterDay) {
  if (std::system("command -v xxh128sum >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xxh128sum is not installed";
  }
  WriteFile(source + "/a.mpg", LongRecording().source, RecordedAt());
  WriteFile(source + "/b.mpg", NarrowRecording(0x23).source, UtcTime(2009, 6, 28, 10, 0, 0));

  for (const char* verify : {"--verify", "--no-progress"}) {
    const CliResult first = Run({"-d", verify, "--checksums", list, source, target});
    ASSERT_EQ(first.exitCode, 0) << Describe(first);
    ASSERT_EQ(CheckList(list), 0) << ReadFile(scratch / "check.out");
    EXPECT_EQ(ReadFile(list).find('\\'), std::string::npos);
    // Copies already made are not made again and get no second line.
    const CliResult again = Run({"-d", "--checksums", list, source, target});
    EXPECT_EQ(again.exitCode, 0) << Describe(again);
    EXPECT_EQ(CountOf(ReadFile(list), "\n"), 2);
    std::remove(list.c_str());
    std::filesystem::remove_all(target);
    MakeFolders(target);
  }

  // A new recording appends its line; a copy changed afterwards is reported.
  ASSERT_EQ(Run({"-d", "--checksums", list, source, target}).exitCode, 0);
  WriteFile(source + "/c.mpg", NarrowRecording(0x33).source, UtcTime(2010, 1, 2, 3, 4, 5));
  ASSERT_EQ(Run({"-d", "--checksums=" + list, source, target}).exitCode, 0);
  const std::string lines = ReadFile(list);
  EXPECT_EQ(CountOf(lines, "\n"), 3);
  EXPECT_NE(lines.find("  2010-01-02/20100102-030405.mpg\n"), std::string::npos) << lines;
  ASSERT_EQ(CheckList(list), 0) << ReadFile(scratch / "check.out");
  std::ofstream(target + "/2009-06-28/20090628-100000.mpg", std::ios::app) << "x";
  EXPECT_EQ(CheckList(list), 1);
  EXPECT_NE(ReadFile(scratch / "check.out").find("2009-06-28/20090628-100000.mpg: FAILED"),
            std::string::npos)
      << ReadFile(scratch / "check.out");
}

// A FIFO nobody reads would hold the run at its start for ever; a device or a
// folder holds no list.
TEST_F(CheckedCopyTest, AChecksumListThatCannotBeOpenedStopsTheRunBeforeCopying) {
  WriteFile(source + "/a.mpg", "a", RecordedAt());
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& list :
       {scratch / "missing/list", fifo, std::string("/dev/full"), scratch.path()}) {
    const CliResult r = Run({"--checksums", list, source, target});
    EXPECT_EQ(r.exitCode, 2) << list << ": " << Describe(r);
    EXPECT_NE(r.err.find("cannot open the checksum list"), std::string::npos) << r.err;
    EXPECT_TRUE(TreeOf(target).empty()) << list;
  }
}

TEST_F(CheckedCopyTest, AChecksumListReachingARecordingIsRefusedWhateverItsName) {
  WriteFile(source + "/a.mpg", "a", RecordedAt());
  const std::string link = scratch / "list.txt";
  const std::string hardLink = scratch / "list2.txt";
  ASSERT_EQ(::symlink((source + "/a.mpg").c_str(), link.c_str()), 0);
  ASSERT_EQ(::link((source + "/a.mpg").c_str(), hardLink.c_str()), 0);
  for (const std::string& list : {link, hardLink}) {
    const CliResult r = Run({"--checksums", list, source, target});
    EXPECT_EQ(r.exitCode, 2) << list << ": " << Describe(r);
    EXPECT_NE(r.err.find("is a recording that this run copies"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(source + "/a.mpg"), "a");
  EXPECT_TRUE(TreeOf(target).empty());
}

TEST_F(CheckedCopyTest, TheProgressLineShowsOnlyWhereAskedOffATerminal) {
  WriteFile(source + "/a.mpg", std::string(8u << 20, 'a'), RecordedAt());
  WriteFile(source + "/b.mpg", "b", UtcTime(2009, 6, 28, 10, 0, 0));

  const CliResult quiet = Run({source, target});
  EXPECT_EQ(quiet.err.find("\033[K"), std::string::npos) << Describe(quiet);

  std::filesystem::remove_all(target);
  MakeFolders(target);
  const CliResult shown = Run({"--progress", "--verify", source, target});
  ASSERT_EQ(shown.exitCode, 0) << Describe(shown);
  EXPECT_NE(shown.err.find("/2] "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find(" of 8.4 MB"), std::string::npos) << shown.err;
  // Cleared before each per-file line: no line of output starts mid-progress.
  EXPECT_EQ(shown.out.find("\033"), std::string::npos);
  EXPECT_NE(shown.out.find("/s\n"), std::string::npos) << "the summary gives the mean rate\n"
                                                         << shown.out;
}

}  // namespace
}  // namespace vidmend::testing
