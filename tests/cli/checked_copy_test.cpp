// vidmend-cli's checks of what lands on disk: read-back verification, the
// checksum list that xxh128sum checks on a later day, and the progress line.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "checksum_list.h"
#include "cli_run_fixture.h"
#include "content_hash.h"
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
  // Not a list at all is bad usage; a list the system cannot create, a failure.
  for (const auto& [list, status] : {std::pair{scratch / "missing/list", 1}, {fifo, 2},
                                     {std::string("/dev/full"), 2}, {scratch.path(), 2}}) {
    const CliResult r = Run({"--checksums", list, source, target});
    EXPECT_EQ(r.exitCode, status) << list << ": " << Describe(r);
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

// Whatever name or link leads to it, a list that is a recording (of this run
// or not), an earlier copy, any file of the source tree, or a file named as
// the pass's own hidden files are is refused before anything is copied, and
// nothing is appended to it.
TEST_F(CheckedCopyTest, AChecksumListThatCouldBeARecordingIsRefused) {
  const std::string recording = LongRecording().source;
  WriteFile(source + "/a.mpg", recording, RecordedAt());
  WriteFile(source + "/old/b.mpg", recording, RecordedAt());  // not walked without -r
  WriteFile(source + "/notes.txt", "my notes\n");
  WriteFile(scratch / "earlier/20090101-000000.vob", recording);
  WriteFile(scratch / "earlier/copy.bin", recording);
  ASSERT_EQ(::symlink((source + "/old/b.mpg").c_str(), (scratch / "to-recording.txt").c_str()), 0);
  ASSERT_EQ(::link((source + "/old/b.mpg").c_str(), (scratch / "same-recording.txt").c_str()), 0);
  ASSERT_EQ(::symlink((scratch / "earlier/20090101-000000.vob").c_str(),
                      (scratch / "to-copy.txt").c_str()),
            0);
  ASSERT_EQ(::symlink(source.c_str(), (scratch / "card-link").c_str()), 0);
  struct Refused {
    std::string list;
    const char* reason;
  };
  const Refused cases[] = {
      {scratch / "to-recording.txt", "named as the recordings and their copies are"},
      {scratch / "same-recording.txt", "begins as a recording does"},
      {scratch / "to-copy.txt", "named as the recordings and their copies are"},
      {scratch / "earlier/copy.bin", "begins as a recording does"},
      {source + "/notes.txt", "lies in the source folder"},
      {scratch / "card-link/new.xxh128", "lies in the source folder"},
      // Names of the pass's own files, which it removes when they have served.
      {target + "/.vidmend-temporaries", "a name vidmend-cli keeps for files of its own"},
      {target + "/.sums.vidmend-Ab12Cd", "a name vidmend-cli keeps for files of its own"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.list);
    const CliResult r = Run({"-t", "vob", "--checksums", c.list, source, target});
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_TRUE(TreeOf(target).empty());
  }
  EXPECT_EQ(ReadFile(source + "/old/b.mpg"), recording);
  EXPECT_EQ(ReadFile(scratch / "earlier/copy.bin"), recording);
  EXPECT_EQ(ReadFile(source + "/notes.txt"), "my notes\n");
  EXPECT_FALSE(std::filesystem::exists(source + "/new.xxh128")) << "a refused list was left";
}

// Appended lines stay whole lines: a list whose last line lacks its line
// break gets one first, and a line that cannot be written whole leaves the
// list as it was.
TEST_F(CheckedCopyTest, ChecksumListLinesStayWhole) {
  const std::string hash(32, 'a');
  const std::string line = hash + "  2009/b.mpg\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"new list", "", line},
      {"ends in a line break", hash + "  a.mpg\n", hash + "  a.mpg\n" + line},
      {"last line without its break", hash + "  a.mpg", hash + "  a.mpg\n" + line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(list.c_str());
    if (!c.before.empty()) WriteFile(list, c.before);
    std::string error;
    auto opened = cli::ChecksumList::Open(list, {source, {"mpg"}}, error);
    ASSERT_TRUE(opened) << error;
    ASSERT_TRUE(opened->Append(hash, "2009/b.mpg", error)) << error;
    opened.reset();
    EXPECT_EQ(ReadFile(list), c.after);
  }

  // A file size limit cuts the write short, or refuses it outright.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limits {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limits), 0);
  std::string error;
  auto opened = cli::ChecksumList::Open(list, {source, {"mpg"}}, error);
  ASSERT_TRUE(opened) << error;
  const std::string before = ReadFile(list);
  for (const rlim_t room : {rlim_t{10}, rlim_t{0}}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    struct rlimit tight = limits;
    tight.rlim_cur = before.size() + room;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool appended = opened->Append(hash, "2010/c.mpg", error);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limits), 0);
    EXPECT_FALSE(appended);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(list), before) << "a half line was left";
  }
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(opened->Append(hash, "2010/c.mpg", error)) << error;
  EXPECT_EQ(ReadFile(list), before + hash + "  2010/c.mpg\n");
}

// Every name comes back from the list as the same file: as it is, backslashes
// and all, and in the escaped form where it holds a line break.
TEST_F(CheckedCopyTest, ChecksumListNamesReadBackToTheSameFile) {
  const std::string hash(32, 'f');
  struct Case {
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {"2009/a.mpg", "ffffffffffffffffffffffffffffffff  2009/a.mpg\n"},
      {"\\lead.mpg", "ffffffffffffffffffffffffffffffff  \\lead.mpg\n"},
      {"back\\slash/x.mpg", "ffffffffffffffffffffffffffffffff  back\\slash/x.mpg\n"},
      {"new\nline.mpg", "\\ffffffffffffffffffffffffffffffff  new\\nline.mpg\n"},
      {"cr\r\\.mpg", "\\ffffffffffffffffffffffffffffffff  cr\\r\\\\.mpg\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::ChecksumLine(hash, c.path), c.line) << c.path;

  if (std::system("command -v xxh128sum >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xxh128sum is not installed";
  }
  std::string error;
  auto opened = cli::ChecksumList::Open(list, {source, {"mpg"}}, error);
  ASSERT_TRUE(opened) << error;
  for (const std::string name : {"\\lead.mpg", "back\\slash/x.mpg", "\\\\two.mpg", "sp ace.mpg"}) {
    const std::string content = "copy of " + name;
    WriteFile(target + "/" + name, content);
    ContentHash hasher;
    hasher.Add(content.data(), content.size());
    ASSERT_TRUE(opened->Append(hasher.Hex(), name, error)) << error;
  }
  EXPECT_EQ(CheckList(list), 0) << ReadFile(list) << ReadFile(scratch / "check.out");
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
