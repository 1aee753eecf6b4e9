// What a run takes up and what it leaves alone: files that are no recordings,
// folders it cannot list or reach, folders that overlap or are reached twice,
// recordings reached by two names, sources that a copy would replace, and
// recording times no name can show; and the order it takes them in.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli_run_fixture.h"
#include "deep_folder.h"
#include "recordings.h"
#include "tmpfs_mount.h"

namespace vidmend::testing {
namespace {

using Tree = std::vector<std::string>;

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Lets the unprivileged user reach the scratch folder and write the target,
// and gives folder mode: for runs as that user.
void LockForNobody(const std::string& scratch, const std::string& target,
                   const std::string& folder, mode_t mode) {
  ASSERT_EQ(::chmod(scratch.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
}

// A FIFO with no writer (opening it would wait for ever), a link to an endless
// device and a socket, all named like recordings: none is opened or copied.
TEST_F(CliRunTest, FilesThatAreNoRecordingsAreNamedAndPassedOver) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  ASSERT_EQ(::mkfifo((source + "/fifo.mpg").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", source + "/zero.mpg");
  MakeSocket(source + "/socket.mpg");

  const CliResult r = Run({source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  for (const char* name : {"fifo.mpg", "zero.mpg", "socket.mpg"}) {
    EXPECT_EQ(CountOf(r.err, "skipped " + source + "/" + name + ": not a regular file\n"), 1)
        << Describe(r);
  }
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093350.mpg"});
}

// Run by a user who may not list one of the folders.
TEST_F(CliRunTest, FolderThatCannotBeListedIsNamedWithTheReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  WriteFile(source + "/locked/b.mpg", recording.source, RecordedAt() + 60);
  ASSERT_NO_FATAL_FAILURE(LockForNobody(scratch.path(), target, source + "/locked", 0));

  const CliResult r =
      RunCli({"-r", source, target}, scratch.path(), CliStart{.asUser = kNobody});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("cannot list folder " + source + "/locked"), std::string::npos)
      << Describe(r);
  EXPECT_NE(r.err.find("error code 13 (Permission denied)"), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093350.mpg"});
}

// The hint of a pass that met nothing counts what it could see below, and
// says that there may be more where a folder could not be looked into.
TEST_F(CliRunTest, HintOverFoldersThatCannotBeListedSaysThereMayBeMore) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/open/a.mpg", recording.source, RecordedAt());
  WriteFile(source + "/locked/b.mpg", recording.source, RecordedAt() + 60);
  ASSERT_NO_FATAL_FAILURE(LockForNobody(scratch.path(), target, source + "/locked", 0));

  const CliResult r = RunCli({source, target}, scratch.path(), CliStart{.asUser = kNobody});
  EXPECT_NE(r.out.find("0 files copied (1 or more in sub-folders: add -r)"), std::string::npos)
      << Describe(r);
}

// Run by a user who may read a folder but not look at its entries: a
// sub-folder in it may hold recordings, so it is named, for a copy run and a
// check alike.
TEST_F(CliRunTest, EntryThatCannotBeExaminedIsNamedWithTheReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  WriteFile(source + "/dim/inner/b.mpg", recording.source, RecordedAt() + 60);
  ASSERT_NO_FATAL_FAILURE(LockForNobody(scratch.path(), target, source + "/dim", 0744));
  const std::string line = "cannot examine " + source +
                           "/dim/inner: error code 13 (Permission denied)\n";

  const CliResult r =
      RunCli({"-r", source, target}, scratch.path(), CliStart{.asUser = kNobody});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(CountOf(r.err, line), 1) << Describe(r);
  EXPECT_NE(r.out.find("1 entries not examined"), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093350.mpg"});

  const CliResult check =
      RunCli({"--check", "-r", source}, scratch.path(), CliStart{.asUser = kNobody});
  EXPECT_TRUE(check.exited && check.exitCode == 3) << Describe(check);
  EXPECT_NE((check.out + check.err).find(source + "/dim/inner"), std::string::npos)
      << Describe(check);
  ::chmod((source + "/dim").c_str(), 0755);
}

// A recording below a path longer than the system takes is not reached: the
// run says where it stopped and does not end as if all were copied.
TEST_F(CliRunTest, FoldersBeyondThePathLimitAreNamedNotDropped) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  MakeFolders(source + "/deep");
  const DeepFolder deep(source + "/deep");
  ASSERT_TRUE(deep.WriteFile("far.mpg", recording.source, RecordedAt() + 60));

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-r", source, target},
        std::vector<std::string>{"--check", "-r", source}}) {
    SCOPED_TRACE(arguments[0]);
    const CliResult r = Run(arguments);
    EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r).substr(0, 2000);
    EXPECT_NE((r.out + r.err).find("File name too long"), std::string::npos)
        << Describe(r).substr(Describe(r).size() - 1000);
  }
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093350.mpg"});
}

// Names of one recording (hard links), in one folder or two: copied once, the
// other names passed over with a line, and the run a success.
class SameRecordingTest : public CliRunTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(SameRecordingTest, IsCopiedOnce) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  MakeFolders(source + "/sub");
  ASSERT_EQ(::link((source + "/a.mpg").c_str(), (source + "/b.mpg").c_str()), 0);
  ASSERT_EQ(::link((source + "/a.mpg").c_str(), (source + "/sub/c.mpg").c_str()), 0);
  std::vector<std::string> arguments = GetParam();
  arguments.insert(arguments.end(), {"-r", "--on-error=abort", source, target});

  const CliResult r = Run(arguments);
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  for (const char* name : {"b.mpg", "sub/c.mpg"}) {
    EXPECT_EQ(CountOf(r.out, "skipped " + source + "/" + name + ": same recording as " +
                                 source + "/a.mpg\n"),
              1)
        << Describe(r);
  }
  const bool dryRun = GetParam() == std::vector<std::string>{"-n"};
  EXPECT_EQ(TreeOf(target), dryRun ? Tree{} : Tree{"20090627-093350.mpg"});
}

INSTANTIATE_TEST_SUITE_P(CopyRun, SameRecordingTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"-f"},
                                           std::vector<std::string>{"-n"}));

// The order of the lines and of the checksum list is the byte order of the
// names, files before sub-folders, whatever order the folder lists them in.
TEST_F(CliRunTest, FilesAreTakenInNameOrder) {
  const Recording recording = NarrowRecording(0x23);
  const char* names[] = {"m.mpg", "sub/z.mpg", "B.mpg", "Sub/a.mpg", "a.mpg", "sub/b.mpg",
                         "c.mpg", "A.mpg"};
  std::time_t time = RecordedAt();
  for (const char* name : names) WriteFile(source + "/" + name, recording.source, time += 60);
  const std::string list = scratch / "sums.txt";

  const CliResult r = Run({"-r", "--checksums", list, source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  std::vector<std::string> copied;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow != std::string::npos) copied.push_back(line.substr(source.size() + 1, arrow - source.size() - 1));
  }
  EXPECT_EQ(copied, (std::vector<std::string>{"A.mpg", "B.mpg", "a.mpg", "c.mpg", "m.mpg",
                                              "Sub/a.mpg", "sub/b.mpg", "sub/z.mpg"}))
      << Describe(r);

  // Each copy is named after its time, which follows the order of creation.
  std::vector<std::string> listed;
  std::istringstream sums(ReadFile(list));
  for (std::string line; std::getline(sums, line);) listed.push_back(line.substr(line.find("  ") + 2));
  EXPECT_EQ(listed, (std::vector<std::string>{"20090627-094150.mpg", "20090627-093650.mpg",
                                              "20090627-093850.mpg", "20090627-094050.mpg",
                                              "20090627-093450.mpg", "20090627-093750.mpg",
                                              "20090627-093950.mpg", "20090627-093550.mpg"}));
}

TEST_F(CliRunTest, TargetInsideTheSourceTreeIsNotWalked) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  WriteFile(source + "/sub/b.mpg", recording.source, RecordedAt() + 60);
  const std::string inside = source + "/sub/copies";
  MakeFolders(inside);

  const CliResult r = Run({"-r", "-d", "--on-error=abort", source, inside});
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(TreeOf(inside), (Tree{"2009-06-27/", "2009-06-27/20090627-093350.mpg",
                                  "2009-06-27/20090627-093450.mpg"}));
}

// 23 folders, each holding two links to the next: walked once each, the run
// ends at once instead of after 2^23 walks.
TEST_F(CliRunTest, FolderReachedThroughManyLinksIsWalkedOnce) {
  constexpr int kDepth = 23;
  for (int i = 0; i < kDepth; ++i) MakeFolders(source + "/d" + std::to_string(i));
  for (int i = 0; i + 1 < kDepth; ++i) {
    const std::string folder = source + "/d" + std::to_string(i);
    const std::string next = source + "/d" + std::to_string(i + 1);
    std::filesystem::create_directory_symlink(next, folder + "/one");
    std::filesystem::create_directory_symlink(next, folder + "/two");
  }
  WriteFile(source + "/d22/a.mpg", NarrowRecording(0x23).source, RecordedAt());

  const CliResult r = Run({"-r", "--on-error=abort", source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093350.mpg"});
}

// Source and target the same folder, with overwrite: a copy meets a source
// of the pass at its name and must not replace it.
struct SameFolderCase {
  const char* name;
  const char* first;   // below the folder, with its recording time
  std::time_t firstTime;
  const char* second;
  std::time_t secondTime;
};

void PrintTo(const SameFolderCase& c, std::ostream* out) { *out << c.name; }

class SameFolderOverwriteTest : public CliRunTest,
                                public ::testing::WithParamInterface<SameFolderCase> {};

TEST_P(SameFolderOverwriteTest, LosesNoSource) {
  const SameFolderCase& c = GetParam();
  const Recording one = NarrowRecording(0x23);
  const Recording two = NarrowRecording(0x33);
  WriteFile(source + "/" + c.first, one.source, c.firstTime);
  WriteFile(source + "/" + c.second, two.source, c.secondTime);
  const Tree before = TreeOf(source);

  const CliResult r = Run({"-r", "-f", "--on-error=ignore", source, source});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("File probably already exists."), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(source), before);
  EXPECT_TRUE(SameBytes(one.source, ReadFile(source + "/" + c.first)));
  EXPECT_TRUE(SameBytes(two.source, ReadFile(source + "/" + c.second)));
}

INSTANTIATE_TEST_SUITE_P(
    CopyRun, SameFolderOverwriteTest,
    ::testing::Values(
        // The top file bears the name that the sub-folder's recording gets.
        SameFolderCase{"same_second_in_a_sub_folder", "20090627-093351.mpg",
                       UtcTime(2009, 6, 27, 9, 33, 51), "sub/clip.mpg",
                       UtcTime(2009, 6, 27, 9, 33, 51)},
        // Dated names are taken over; only the extension's case differs.
        SameFolderCase{"extension_case", "20090627-093351.MPG", UtcTime(2010, 1, 1, 0, 0, 0),
                       "20090627-093351.mpg", UtcTime(2011, 1, 1, 0, 0, 0)}),
    [](const ::testing::TestParamInfo<SameFolderCase>& info) { return info.param.name; });

// A time whose year has no four digits is no recording time: the copy keeps
// its own name, goes in no date folder, is not given that time even where the
// target's file system could hold it (a tmpfs can), and is reported as a copy
// without its recording time. Times after 9999 cannot be tried here: a file
// born today counts as created today.
class FarTimeTest : public CliRunTest, public ::testing::WithParamInterface<std::time_t> {};

TEST_P(FarTimeTest, KeepsTheSourcesNameAndIsReportedWithoutItsTime) {
  MakeFolders(scratch / "fs");
  const TmpfsMount mount(scratch / "fs", "size=1m");
  if (!mount.error().empty()) GTEST_SKIP() << mount.error();
  const std::string card = scratch / "fs/card";
  const std::string copies = scratch / "fs/copies";
  MakeFolders(copies);
  const Recording recording = NarrowRecording(0x23);
  WriteFile(card + "/clip.mpg", recording.source, GetParam());
  ASSERT_EQ(ModifiedTime(card + "/clip.mpg"), GetParam()) << "the tmpfs cannot hold the time";

  const CliResult r = Run({"-d", card, copies});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.out.find("recording time not kept"), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(copies), Tree{"clip.mpg"});
  EXPECT_GT(ModifiedTime(copies + "/clip.mpg"), UtcTime(2020, 1, 1, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(CopyRun, FarTimeTest,
                         ::testing::Values(UtcTime(531, 1, 1, 12, 0, 0),
                                           UtcTime(999, 12, 31, 23, 59, 59),
                                           std::time_t{-(std::time_t{1} << 40)}));

// The same time to a file system that cannot hold it (ext4 stops at 1901): the
// copy is kept without its recording time, never with another one unsaid.
TEST_F(CliRunTest, TimeTheTargetCannotHoldIsReported) {
  MakeFolders(scratch / "fs");
  const TmpfsMount mount(scratch / "fs", "size=1m");
  if (!mount.error().empty()) GTEST_SKIP() << mount.error();
  const std::string card = scratch / "fs";
  const std::time_t early = UtcTime(1850, 3, 4, 5, 6, 7);
  WriteFile(card + "/20090627-093351.mpg", NarrowRecording(0x23).source, early);
  ASSERT_EQ(ModifiedTime(card + "/20090627-093351.mpg"), early);
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), nullptr, 0), 0);
  {
    // Only where the target really clamps such a time.
    WriteFile(target + "/probe", "", early);
    if (ModifiedTime(target + "/probe") == early) GTEST_SKIP() << "the target holds 1850";
    std::filesystem::remove(target + "/probe");
  }

  const CliResult r = Run({card, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.out.find("recording time not kept"), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(target), Tree{"20090627-093351.mpg"});
}

}  // namespace
}  // namespace vidmend::testing
