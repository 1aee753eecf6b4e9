// vidmend-cli --also: one read of each recording, a copy in every folder, and
// the verdict on the card at the end of the summary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "cli_run_fixture.h"
#include "mounted_folder.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

// Copies are named after a recording time: kShort matches the time b.mpg is stamped with below,
// 2009-06-28 10:00:00, and kLong is the name expected for a.mpg, stamped with RecordedAt().
constexpr char kLong[] = "/20090627-093350.mpg";
constexpr char kShort[] = "/20090628-100000.mpg";

class BackupRunTest : public CliRunTest {
 protected:
  // Every test here also gets an empty backup folder beside the source, target and scratch folders
  // the base fixture provides.
  void SetUp() override {
    CliRunTest::SetUp();
    MakeFolders(backup);
  }
  // a.mpg, over a megabyte, and the short b.mpg a day later.
  void AddTwoRecordings() {
    WriteFile(source + "/a.mpg", longRecording.source, RecordedAt());
    WriteFile(source + "/b.mpg", shortRecording.source, UtcTime(2009, 6, 28, 10, 0, 0));
  }
  // Copies are compared with each recording's copy bytes, not its source bytes, since copies come
  // out corrected; only the long copy's modification time is checked against its recording time.
  void ExpectCopies(const std::string& folder) {
    EXPECT_TRUE(SameBytes(longRecording.copy, ReadFile(folder + kLong))) << folder;
    EXPECT_TRUE(SameBytes(shortRecording.copy, ReadFile(folder + kShort))) << folder;
    EXPECT_EQ(ModifiedTime(folder + kLong), RecordedAt()) << folder;
  }
  // xxh128sum -c NAME in folder; its exit status, or 0 where it is missing.
  static int CheckList(const std::string& folder, const std::string& name) {
    // command -v fails when the tool is absent; the check then counts as passed, so machines
    // without xxh128sum still run the rest of each test.
    if (std::system("command -v xxh128sum >/dev/null 2>&1") != 0) return 0;
    const std::string command = "cd '" + folder + "' && xxh128sum -c '" + name + "' >/dev/null";
    const int status = std::system(command.c_str());
    // A shell ended by a signal gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string backup = scratch / "backup";
  const Recording longRecording = LongRecording();
  const Recording shortRecording = NarrowRecording(0x23);
};

TEST_F(BackupRunTest, TwoFileSystemsGetTheSameCopiesAndTheirOwnChecksumLists) {
  // Two separate file systems, a 16 MiB tmpfs and an ext4 image, so copies and lists are written
  // through different drivers.
  MountedFolder tmpfs(16 * 1024);
  MountedFolder ext4({"mkfs.ext4", "-q"}, 32);
  // Mounting needs tools or privileges the machine may lack; the test is then skipped with both
  // reasons instead of failing.
  if (!tmpfs.Mounted() || !ext4.Mounted()) {
    GTEST_SKIP() << tmpfs.Reason() << ext4.Reason();
  }
  AddTwoRecordings();

  // ext4 is the backup given with --also and tmpfs the target, yet the summary line below lists
  // the target first, then the backup.
  const CliResult r = Run({"--verify", "--checksums", "SUMS", "--also", ext4.path(), source,
                           tmpfs.path()});

  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  for (const std::string& folder : {tmpfs.path(), ext4.path()}) {
    ExpectCopies(folder);
    EXPECT_EQ(CheckList(folder, "SUMS"), 0) << folder;
    EXPECT_EQ(VisibleTreeOf(folder), TreeOf(folder)) << folder;  // nothing left hidden
  }
  // Each source gets one line naming every destination path, the size to one decimal (1.2 MB) and
  // that the copy was corrected.
  EXPECT_NE(r.out.find(source + "/a.mpg -> " + tmpfs.path() + kLong + ", " + ext4.path() + kLong +
                       " (1.2 MB, corrected "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Safe to format: all 2 recordings (.mpg) of " + source + " are in " +
                       tmpfs.path() + " and " + ext4.path() + ", read back and identical.\n"),
            std::string::npos)
      << r.out;
}

// A backup that fills up or turns read-only: the target gets every copy,
// the backup's failures are named, and the card is not safe to format.
TEST_F(BackupRunTest, AFailingBackupLeavesTheTargetWholeAndTheCardNotSafe) {
  // "full" is 600 KiB, room for the short recording but not for the one over a megabyte, so only
  // kShort lands; "read-only" is 4 MiB remounted read-only, so nothing lands.
  struct Case {
    const char* name;
    int sizeKib;
    bool readOnly;
    std::vector<std::string> inBackup;
  };
  for (const Case& c : {Case{"full", 600, false, {kShort}}, Case{"read-only", 4096, true, {}}}) {
    ScratchFolder scratchOfCase;
    const std::string card = scratchOfCase / "card";
    const std::string copies = scratchOfCase / "copies";
    MakeFolders(card);
    MakeFolders(copies);
    WriteFile(card + "/a.mpg", longRecording.source, RecordedAt());
    WriteFile(card + "/b.mpg", shortRecording.source, UtcTime(2009, 6, 28, 10, 0, 0));
    MountedFolder small(c.sizeKib);
    if (!small.Mounted()) GTEST_SKIP() << small.Reason();
    if (c.readOnly) ASSERT_TRUE(small.RemountReadOnly());

    // --on-error=ignore carries on past the backup's failures, so the target still gets both
    // copies; exit code 3 marks a run that went on past failures.
    const CliResult r = RunCli({"--on-error=ignore", "--verify", "--also", small.path(), card,
                                copies},
                               scratchOfCase.path());

    EXPECT_EQ(r.exitCode, 3) << c.name << Describe(r);
    EXPECT_TRUE(SameBytes(longRecording.copy, ReadFile(copies + kLong))) << c.name;
    EXPECT_TRUE(SameBytes(shortRecording.copy, ReadFile(copies + kShort))) << c.name;
    std::vector<std::string> inBackup;
    // lost+found, which a file system may bring with it, is not counted; anything else in the
    // backup must be listed by the case.
    for (const std::string& name : TreeOf(small.path())) {
      if (name != "lost+found/") inBackup.push_back("/" + name);
    }
    EXPECT_EQ(inBackup, c.inBackup) << c.name;  // nothing half-written, nothing hidden
    EXPECT_NE(r.err.find("Failed to write file " + small.path() + kLong), std::string::npos)
        << c.name << Describe(r);
    EXPECT_NE(r.out.find("not copied to " + small.path()), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("Not safe to format yet: "), std::string::npos) << c.name << r.out;
  }
}

// Abort at a backup that fills up: the copy the target got under its name
// before the question is told, counted and listed, as any copy is.
TEST_F(BackupRunTest, AbortAtAFullBackupTellsTheCopyTheTargetGot) {
  MountedFolder small(600);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  AddTwoRecordings();

  // With --on-error=abort the run stops at the backup's failure, yet the target already holds
  // a.mpg's copy under its final name, so the copy is reported, counted as 1 and given its
  // checksum line; exit code 1 marks the abort.
  const CliResult r = Run({"--on-error=abort", "--checksums", "SUMS", "--also", small.path(),
                           source, target});

  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  ASSERT_TRUE(SameBytes(longRecording.copy, ReadFile(target + kLong)));
  EXPECT_NE(r.out.find(source + "/a.mpg -> " + target + kLong + " ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; not copied to " + small.path()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Aborted: 1 file copied"), std::string::npos) << r.out;
  EXPECT_EQ(CheckList(target, "SUMS"), 0);
  // kLong + 1 skips the leading slash, so the list is searched for the bare name a checksum line
  // holds.
  EXPECT_NE(ReadFile(target + "/SUMS").find(kLong + 1), std::string::npos);
}

// Copies on the card itself, outside the folder imported, go with it when it
// is formatted: the verdict says so wherever they lie.
TEST_F(BackupRunTest, ACopyElsewhereOnTheCardIsNeverSafeToFormat) {
  // The card is an exFAT file system mounted with mount.exfat-fuse, and its recordings sit in
  // SD_VIDEO.
  MountedFolder card({"mkfs.exfat"}, 16, "mount.exfat-fuse");
  if (!card.Mounted()) GTEST_SKIP() << card.Reason();
  const std::string recordings = card / "SD_VIDEO";
  MakeFolders(recordings);
  WriteFile(recordings + "/a.mpg", longRecording.source, RecordedAt());

  // With target and backup both off the card the verdict is safe, so the later verdicts differ
  // only in where a copy lies.
  const CliResult onDisks = Run({"--verify", "--also", backup, recordings, target});
  ASSERT_EQ(onDisks.exitCode, 0) << Describe(onDisks);
  EXPECT_NE(onDisks.out.find("Safe to format: the one recording"), std::string::npos) << onDisks.out;

  // The first run puts the target on the card, the second the backup; both copy and verify with
  // exit 0, yet neither may claim safe to format.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--verify", recordings, card / "copies"},
        std::vector<std::string>{"--verify", "--also", card / "copies", recordings, target}}) {
    MakeFolders(card / "copies");
    const CliResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(SameBytes(longRecording.copy, ReadFile(card / "copies" + kLong)));
    EXPECT_NE(r.out.find("Not safe to format yet: copies are in a folder on the card itself"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Safe to format:"), std::string::npos) << r.out;
  }
}

// Formatting takes all of the card: photos beside the folder imported keep
// it from being safe, the system's own folder and the camera's index files
// do not.
TEST_F(BackupRunTest, FilesElsewhereOnTheCardAreToldBeforeItIsFormatted) {
  MountedFolder card({"mkfs.exfat"}, 16, "mount.exfat-fuse");
  if (!card.Mounted()) GTEST_SKIP() << card.Reason();
  WriteFile(card / "SD_VIDEO/a.mpg", longRecording.source, RecordedAt());
  WriteFile(card / "DCIM/100CAM/IMG_0001.JPG", "a photo", RecordedAt());
  WriteFile(card / "PRIVATE/AVCHD/BDMV/index.bdmv", "the camera's index", RecordedAt());
  WriteFile(card / "System Volume Information/IndexerVolumeGuid", "{0}", RecordedAt());

  // The photo is named by its path from the card's root, not from the imported folder, and it
  // keeps the verdict from saying safe.
  const CliResult withPhoto = Run({"--verify", card / "SD_VIDEO", target});
  ASSERT_EQ(withPhoto.exitCode, 0) << Describe(withPhoto);
  EXPECT_NE(withPhoto.out.find("The card also holds 1 file that was not copied "
                               "(DCIM/100CAM/IMG_0001.JPG): copy it before you format it.\n"),
            std::string::npos)
      << withPhoto.out;
  EXPECT_EQ(withPhoto.out.find("Safe to format:"), std::string::npos) << withPhoto.out;

  // With the photo gone, the verdict is safe; the index file under PRIVATE is counted in the same
  // sentence, which ends without mentioning System Volume Information.
  std::filesystem::remove(card / "DCIM/100CAM/IMG_0001.JPG");
  const CliResult home = Run({"--verify", card / "SD_VIDEO", target});
  EXPECT_NE(home.out.find("Safe to format: the one recording (.mpg) of " + card / "SD_VIDEO" +
                          " is in " + target + ", read back and identical, and 1 camera index "
                          "file, whose recording times the copies carry.\n"),
            std::string::npos)
      << home.out;
}

TEST_F(BackupRunTest, AFreshBackupOfACompleteTargetIsCopiedFromOneRead) {
  AddTwoRecordings();
  // A first verified run fills the target, so the run below finds every copy there and only the
  // backup is written.
  ASSERT_EQ(Run({"--verify", source, target}).exitCode, 0);

  const CliResult r = Run({"--verify", "--also", backup, source, target});

  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  ExpectCopies(backup);
  // The target's copy is marked already copied, with the backup's new copy on the same line after
  // it.
  EXPECT_NE(r.out.find(target + kLong + " (already copied), " + backup + kLong), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Safe to format: all 2 recordings"), std::string::npos) << r.out;

  // Once more: home everywhere, nothing written.
  const CliResult again = Run({"--verify", "--also", backup, source, target});
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  // With every copy home, one line pairs the source with each destination path.
  EXPECT_NE(again.out.find("already copied: " + source + "/a.mpg = " + target + kLong + ", " +
                           backup + kLong),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("Safe to format"), std::string::npos) << again.out;
}

// A run cut off between its copies and their lines: the next run finds the
// copies at home and gives each list the lines it lacks, once.
TEST_F(BackupRunTest, CopiesAlreadyHomeGetTheLinesTheirListsLack) {
  AddTwoRecordings();
  const std::vector<std::string> args = {"--checksums", "SUMS", "--also", backup, source, target};
  ASSERT_EQ(Run(args).exitCode, 0);
  const std::string full = ReadFile(target + "/SUMS");
  ASSERT_EQ(ReadFile(backup + "/SUMS"), full);
  // firstLine keeps the first checksum line together with its newline.
  const std::string firstLine = full.substr(0, full.find('\n') + 1);
  WriteFile(target + "/SUMS", "");              // both lines lost here,
  WriteFile(backup + "/SUMS", firstLine);       // the second one here
  // The short copy must be made again, while the long one is already home in both folders.
  std::filesystem::remove(backup + kShort);     // and one copy to make again

  const CliResult r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  for (const std::string& folder : {target, backup}) {
    const std::string list = ReadFile(folder + "/SUMS");
    // An equal size plus every original line present means each list got exactly the lines it
    // lacked, none of them twice.
    EXPECT_EQ(list.size(), full.size()) << folder << ":\n" << list;
    for (std::size_t at = 0; at < full.size();) {
      // Each step takes one line with its newline; this relies on full ending in '\n'.
      const std::size_t end = full.find('\n', at) + 1;
      EXPECT_NE(list.find(full.substr(at, end - at)), std::string::npos) << folder;
      at = end;
    }
    EXPECT_EQ(CheckList(folder, "SUMS"), 0) << folder;
  }
}

// A list that cannot be made in one destination, or one file reached as the
// list of two, refuses the run: no list it made is left behind, an earlier
// list keeps its lines, and nothing is copied.
TEST_F(BackupRunTest, AChecksumListThatCannotServeLeavesNoOtherBehind) {
  MountedFolder readOnly(1024);
  if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Reason();
  ASSERT_TRUE(readOnly.RemountReadOnly());
  AddTwoRecordings();
  struct Case {
    const char* name;
    std::function<std::string()> setUp;  // the backup folder
    int status;
    std::string says;
    std::string targetList;  // what the target's list holds after; "-" for none
  };
  // link makes a set-up step that turns backup/SUMS into a symbolic link to the given path and
  // returns the backup folder; to is captured by value, since the argument is gone when the case
  // runs.
  const auto link = [&](const std::string& to) {
    return [&, to] {
      EXPECT_EQ(::symlink(to.c_str(), (backup + "/SUMS").c_str()), 0);
      return backup;
    };
  };
  // Status 1 is for a list that cannot be opened, 2, the bad-usage status, for a list that is the
  // same file as another; "-" means the target must stay empty.
  const Case cases[] = {
      {"a read-only backup", [&] { return readOnly.path(); }, 1,
       "cannot open the checksum list '" + readOnly.path() + "/SUMS': ", "-"},
      {"a link to nowhere", link(scratch / "nowhere/SUMS"), 1,
       "cannot open the checksum list '" + backup + "/SUMS': ", "-"},
      {"a link to the target's list, to be made", link(target + "/SUMS"), 2,
       "the checksum list '" + backup + "/SUMS' is the same file as '" + target + "/SUMS'", "-"},
      {"a hard link to the target's list",
       [&] {
         // The hard link shares the target's list, which already holds a line; the run must refuse
         // and leave that line as it was.
         WriteFile(target + "/SUMS", "earlier lines\n");
         EXPECT_EQ(::link((target + "/SUMS").c_str(), (backup + "/SUMS").c_str()), 0);
         return backup;
       },
       2, "is the same file as", "earlier lines\n"},
  };
  for (const Case& c : cases) {
    // Both folders are remade for each case, so one case's link or list does not carry into the
    // next.
    std::filesystem::remove_all(target);
    std::filesystem::remove_all(backup);
    MakeFolders(target);
    MakeFolders(backup);
    const std::string folder = c.setUp();

    const CliResult r = Run({"--checksums", "SUMS", "--also", folder, source, target});
    EXPECT_EQ(r.exitCode, c.status) << c.name << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << Describe(r);
    if (c.targetList == "-") {
      // No list and no copy in the target: the run refused before writing anything there.
      EXPECT_TRUE(TreeOf(target).empty()) << c.name;
    } else {
      EXPECT_EQ(TreeOf(target), std::vector<std::string>{"SUMS"}) << c.name;
      EXPECT_EQ(ReadFile(target + "/SUMS"), c.targetList) << c.name;
    }
  }
}

TEST_F(BackupRunTest, TheVerdictTellsHowToGetItAndWhatElseTheCardHolds) {
  AddTwoRecordings();
  // The photo inside the source is not a recording and is not copied; the .MOI file is counted as
  // a camera index file.
  WriteFile(source + "/DCIM/100CAM/IMG_0001.JPG", "a photo", RecordedAt());
  WriteFile(source + "/MOV001.MOI", "the camera's index", RecordedAt());

  const CliResult unread = Run({source, target});
  EXPECT_EQ(unread.exitCode, 0) << Describe(unread);
  // Without --verify the copies are not read back, so the verdict is not safe, says how to get
  // there, and still names the uncopied photo.
  EXPECT_NE(unread.out.find("Not safe to format yet: 2 copies were not read back; run again with "
                            "--verify: copies already made are compared, not copied again.\n"
                            "The card also holds 1 file that was not copied "
                            "(DCIM/100CAM/IMG_0001.JPG): copy it before you format it.\n"),
            std::string::npos)
      << unread.out;

  std::filesystem::remove(source + "/DCIM/100CAM/IMG_0001.JPG");
  const CliResult verified = Run({"--verify", source, target});
  EXPECT_EQ(verified.exitCode, 0) << Describe(verified);
  EXPECT_NE(verified.out.find("Safe to format: all 2 recordings (.mpg) of " + source + " are in " +
                              target + ", read back and identical, and 1 camera index file, "
                              "whose recording times the copies carry.\n"),
            std::string::npos)
      << verified.out;
}

TEST_F(BackupRunTest, AFolderThatCannotBeABackupIsBadUsageAndNothingIsWritten) {
  AddTwoRecordings();
  MakeFolders(source + "/inside");
  const std::string link = scratch / "link";
  // The link points at the target, so giving it with --also must be caught as the target itself,
  // not taken as another folder.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string other = scratch / "other";
  MakeFolders(other);
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  // Each case must fail with exit 2 before anything is written to target, backup or other.
  for (const Case& c : {
           Case{{"--also", target}, "is the target folder"},
           Case{{"--also", link}, "is the target folder"},
           Case{{"--also", backup, "--also", backup}, "is given twice"},
           Case{{"--also", source + "/inside"}, "is inside the source folder"},
           Case{{"--also", source}, "is inside the source folder"},
           Case{{"--also", scratch / "missing"}, "does not exist"},
           Case{{"--also", backup, "--also", other, "--also", scratch / "c", "--also",
                 scratch / "d"},
                "at most 3 further folders"},
           Case{{"--also", backup, "--checksums", "lists/SUMS"},
                "is a name without a folder, not 'lists/SUMS'"},
       }) {
    // The options come first, and source and target end every argument list.
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {source, target});
    const CliResult r = Run(arguments);
    EXPECT_EQ(r.exitCode, 2) << c.message << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << Describe(r);
    EXPECT_TRUE(TreeOf(target).empty()) << c.message;
    EXPECT_TRUE(TreeOf(backup).empty()) << c.message;
    EXPECT_TRUE(TreeOf(other).empty()) << c.message;
  }
}

}  // namespace
}  // namespace vidmend::testing
