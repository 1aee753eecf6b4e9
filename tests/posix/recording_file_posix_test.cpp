// Recordings repaired in place on real folders: the file stays the same file,
// with its links, owner, mode, extended attributes and modification time; a
// file that may not be written is left alone with the system's reason.
#include "recording_file_posix.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "kept_record.h"
#include "mounted_folder.h"
#include "recording_repair.h"
#include "scratch_folder.h"
#include "small_recording.h"

namespace vidmend {
namespace {

const std::string kRecording = testing::SmallRecording();
const std::string kRepaired = testing::SmallRecordingMended();
// 2009-06-27 09:33:50.123456789 UTC
constexpr struct timespec kRecordedAt = {1246095230, 123456789};

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
  return st;
}

// The access time is given too: a FUSE card driver ignores a modification
// time that comes without one.
void SetModified(const std::string& path, const struct timespec& when) {
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
}

class RecordingRepairPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(path, kRecording);
    SetModified(path, kRecordedAt);
  }

  RecordingReport Examine(RepairMode mode, const std::string& which) {
    ExaminedFiles examined;
    return ExamineRecording(files, which, mode, examined).value_or(RecordingReport{});
  }

  testing::ScratchFolder scratch;
  const std::string path = scratch / "a.mpg";
  PosixRecordingFiles files;
};

TEST_F(RecordingRepairPosixTest, RepairedFileKeepsItsIdentityLinksAttributesAndTime) {
  const std::string link = scratch / "link.mpg";
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0) << std::strerror(errno);
  const bool xattrs = setxattr(path.c_str(), "user.vidmend.note", "kept", 4, 0) == 0;
  SetModified(path, kRecordedAt);
  const struct stat before = StatOf(path);

  const RecordingReport report = Examine(RepairMode::Repair, path);
  EXPECT_EQ(report.status, RecordingStatus::Repaired) << report.error;
  EXPECT_EQ(report.blocks.display720, 1u);
  EXPECT_EQ(report.blocks.display540Aspect, 1u);

  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_dev, before.st_dev);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, 4321u);
  EXPECT_EQ(after.st_gid, 8765u);
  EXPECT_EQ(after.st_mtim.tv_sec, kRecordedAt.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, kRecordedAt.tv_nsec);
  EXPECT_TRUE(testing::ReadFile(link) == kRepaired) << "the file was not mended";
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.vidmend.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
}

TEST_F(RecordingRepairPosixTest, TwoRepairsOfOneFileNeverWriteAtOnce) {
  const FileHandle first = files.OpenReadWrite(path);
  ASSERT_NE(first, kInvalidHandle);
  const RecordingReport report = Examine(RepairMode::Repair, path);
  EXPECT_EQ(report.status, RecordingStatus::Error);
  EXPECT_EQ(report.error, "another repair of it is running");
  files.Close(first);
  EXPECT_TRUE(testing::ReadFile(path) == kRecording) << "the file was changed";
  EXPECT_EQ(Examine(RepairMode::Repair, path).status, RecordingStatus::Repaired);
}

TEST_F(RecordingRepairPosixTest, PipeNamedLikeARecordingIsNeverWaitedOn) {
  const std::string pipe = scratch / "pipe.mpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const RecordingReport report = Examine(RepairMode::Repair, pipe);
  EXPECT_EQ(report.status, RecordingStatus::Error);
  EXPECT_EQ(report.error, "not a regular file");
}

// A file no one may write, repaired by its owner, by another user and by root
// (who could write it, but does not force it); a file that needs nothing is
// never opened for writing, so it is examined all the same.
TEST_F(RecordingRepairPosixTest, ReadOnlyFileIsAnErrorAndStaysAsItWas) {
  const std::string correct = scratch / "correct.mpg";
  testing::WriteFile(correct, kRepaired);
  for (const std::string& file : {path, correct}) {
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    SetModified(file, kRecordedAt);
  }
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const uid_t self = geteuid();
  for (const uid_t user : {self, self == 0 ? uid_t{65534} : self}) {
    SCOPED_TRACE("as user " + std::to_string(user));
    if (user != self) {
      ASSERT_EQ(seteuid(user), 0) << std::strerror(errno);
    }
    const RecordingReport refused = Examine(RepairMode::Repair, path);
    const RecordingReport untouched = Examine(RepairMode::Repair, correct);
    if (user != self) {
      ASSERT_EQ(seteuid(self), 0);
    }
    EXPECT_EQ(refused.status, RecordingStatus::Error);
    EXPECT_EQ(refused.error, std::strerror(EACCES));
    EXPECT_EQ(untouched.status, RecordingStatus::Correct) << untouched.error;
    EXPECT_TRUE(testing::ReadFile(path) == kRecording) << "the file was changed";
    EXPECT_EQ(StatOf(path).st_mode & 0777, 0444u) << "its mode was changed";
    EXPECT_EQ(StatOf(path).st_mtim.tv_nsec, kRecordedAt.tv_nsec);
  }
}

TEST_F(RecordingRepairPosixTest, FileOnReadOnlyMediaIsAnErrorButCanBeChecked) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string media = scratch / "media";
  testing::MakeFolders(media);
  testing::WriteFile(media + "/a.mpg", kRecording);
  if (mount(scratch.path().c_str(), media.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(nullptr, media.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    umount2(media.c_str(), MNT_DETACH);
    GTEST_SKIP() << "cannot make a read-only bind mount: " << std::strerror(errno);
  }
  const RecordingReport checked = Examine(RepairMode::Check, media + "/a.mpg");
  const RecordingReport refused = Examine(RepairMode::Repair, media + "/a.mpg");
  umount2(media.c_str(), MNT_DETACH);

  EXPECT_EQ(checked.status, RecordingStatus::NeedsRepair) << checked.error;
  EXPECT_EQ(refused.status, RecordingStatus::Error);
  EXPECT_EQ(refused.error, std::strerror(EROFS));
  EXPECT_TRUE(testing::ReadFile(media + "/a.mpg") == kRecording) << "the file was changed";
}

// A repair killed after its first chunk leaves the file half mended, with the
// time of the kill. It kept the file's times on disk before it changed a byte
// (in an extended attribute, or in a hidden file beside it where the file
// system keeps none), so the next check says the file is not done and the next
// repair, by whatever name, gives the times back and clears what kept them.
TEST(KilledRepairTest, NextRepairPutsTheTimesBack) {
  testing::ScratchFolder disk;
  testing::ScratchFolder links;
  testing::MountedFolder card({"mkfs.exfat"}, 8, "mount.exfat-fuse");
  struct Place {
    const char* name;
    std::string folder;
    bool recordFile;  // the file system keeps no user attributes
  };
  std::vector<Place> places = {{"a folder on the disk", disk.path(), false}};
  if (card.Mounted()) places.push_back({"an exFAT card", card.path(), true});
  const std::string between(kExaminationChunk - kRecording.size(), 'y');
  const std::string original = kRecording + between + kRecording;
  const std::string mended = kRepaired + between + kRepaired;

  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const std::string path = place.folder + "/a.mpg";
    const std::string recordFile = place.folder + "/.a.mpg.vidmend-times";
    testing::WriteFile(path, original);
    SetModified(path, kRecordedAt);
    const struct stat before = StatOf(path);  // as precise as the file system keeps it
    ASSERT_EQ(before.st_mtim.tv_sec, kRecordedAt.tv_sec);

    const std::string link = links / (std::string(place.name) + ".mpg");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixRecordingFiles files;
      ExaminedFiles examined;
      int asked = 0;
      ExamineRecording(files, link, RepairMode::Repair, examined, [&asked] {
        if (++asked == 2) raise(SIGKILL);  // before the second chunk
        return false;
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(testing::ReadFile(path) ==
                kRepaired + between + kRecording) << "not cut off after its first chunk";
    EXPECT_NE(StatOf(path).st_mtim.tv_sec, before.st_mtim.tv_sec);
    char value[256];
    const bool inAttribute = getxattr(path.c_str(), "user.vidmend.times", value, sizeof value) > 0;
    EXPECT_EQ(inAttribute, !place.recordFile);
    EXPECT_EQ(access(recordFile.c_str(), F_OK) == 0, place.recordFile);

    PosixRecordingFiles files;
    ExaminedFiles checked;
    EXPECT_EQ(ExamineRecording(files, path, RepairMode::Check, checked)->status,
              RecordingStatus::NeedsRepair);
    ExaminedFiles repaired;
    const auto report = ExamineRecording(files, path, RepairMode::Repair, repaired);
    EXPECT_EQ(report->status, RecordingStatus::Repaired) << report->error;
    EXPECT_TRUE(testing::ReadFile(path) == mended);
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_LT(getxattr(path.c_str(), "user.vidmend.times", value, sizeof value), 0);
    EXPECT_NE(access(recordFile.c_str(), F_OK), 0) << "the record file was left behind";
    ExaminedFiles again;
    EXPECT_EQ(ExamineRecording(files, path, RepairMode::Check, again)->status,
              RecordingStatus::Correct);
  }
}

// On an exFAT card the times of a file under repair are kept in a hidden
// file beside it, whose name stays within the longest a name may be however
// long the recording's is; the record is bound to its file by the file's
// size and print, so that a file put in its place after a repair was cut off
// never gets its time: the stale record is told and dropped.
TEST(KilledRepairTest, RecordOnACardFitsLongNamesAndBindsToItsFile) {
  testing::MountedFolder card({"mkfs.exfat"}, 8, "mount.exfat-fuse");
  if (!card.Mounted()) GTEST_SKIP() << card.Reason();
  const std::string other = kRecording.substr(0, kRecording.size() - 1) + "o";  // same size
  struct Case {
    const char* name;
    std::string fileName;
    bool replaced;  // by another file of the same size after the cut
  };
  const Case cases[] = {
      {"a name of 250 bytes", std::string(246, 'n') + ".mpg", false},
      {"a name of 255 bytes", std::string(251, 'l') + ".mpg", false},
      {"a file put in its place", "a.mpg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = card / c.fileName;
    testing::WriteFile(path, kRecording);
    SetModified(path, kRecordedAt);
    const std::int64_t recorded = kRecordedAt.tv_sec * std::int64_t{1000000000} +
                                  StatOf(path).st_mtim.tv_nsec;
    PosixRecordingFiles files;
    {  // As a repair cut off after its first write leaves it.
      const FileHandle file = files.OpenReadWrite(path);
      ASSERT_NE(file, kInvalidHandle);
      ASSERT_TRUE(files.KeepRecord(file, path, testing::KeptRecordOf(recorded, kRecording)))
          << files.FailureText() << std::strerror(static_cast<int>(files.LastError()));
      ASSERT_TRUE(files.WriteAt(file, 0, kRepaired.data(), 512));
      files.Close(file);
    }
    const std::string record = KeptTimesFileName(path, "/");
    EXPECT_TRUE(testing::Exists(record)) << record;
    EXPECT_LE(record.size() - card.path().size() - 1, kLongestFileName);
    const struct timespec later = {kRecordedAt.tv_sec + 86400, 0};
    if (c.replaced) {
      const std::string elsewhere = card / "other.mpg";
      testing::WriteFile(elsewhere, other);
      SetModified(elsewhere, later);
      ASSERT_EQ(rename(elsewhere.c_str(), path.c_str()), 0);
    }

    ExaminedFiles checked;
    const auto check = ExamineRecording(files, path, RepairMode::Check, checked);
    EXPECT_EQ(check->status, RecordingStatus::NeedsRepair) << check->error;
    ExaminedFiles repaired;
    const auto repair = ExamineRecording(files, path, RepairMode::Repair, repaired);
    EXPECT_EQ(repair->status, RecordingStatus::Repaired) << repair->error;
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, c.replaced ? later.tv_sec : kRecordedAt.tv_sec);
    EXPECT_EQ(repair->recordNote,
              c.replaced ? "a times record left by another file of this name, dropped" : "");
    EXPECT_FALSE(testing::Exists(record)) << "the record was left behind";
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

}  // namespace
}  // namespace vidmend
