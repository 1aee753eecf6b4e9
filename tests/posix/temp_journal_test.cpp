// The journal of temporaries at the top of a target: what it lists goes only
// where it is a stale temporary of this user below the target, whatever else
// the journal holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "temp_journal.h"

namespace vidmend {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

class TempJournalTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_;
  const std::string target_ = scratch_ / "target";
  const std::string journal_ = target_ + "/.vidmend-temporaries";
};

TEST_F(TempJournalTest, OnlyStaleTemporariesBelowTheTargetGo) {
  const struct {
    const char* entry;  // as the journal lists it
    const char* file;   // where a file stands, relative to the scratch folder
    bool goes;
  } cases[] = {
      {"2009-06-27/.a.mpg.vidmend-Ab12Cd", "target/2009-06-27/.a.mpg.vidmend-Ab12Cd", true},
      {".vidmend-Zz99Yy", "target/.vidmend-Zz99Yy", true},
      // The user's own file that merely looks like one, without the dot.
      {"2009-06-27/a.mpg.vidmend-Ab12Cd", "target/2009-06-27/a.mpg.vidmend-Ab12Cd", false},
      {"20090627-093350.mpg", "target/20090627-093350.mpg", false},
      {"../.a.mpg.vidmend-Ab12Cd", ".a.mpg.vidmend-Ab12Cd", false},
      {"2009-06-27/../../.b.mpg.vidmend-Ab12Cd", ".b.mpg.vidmend-Ab12Cd", false},
      {"./.c.mpg.vidmend-Ab12Cd", "target/.c.mpg.vidmend-Ab12Cd", false},
      // "away" is a link in the target to a folder outside it.
      {"away/.f.mpg.vidmend-Ab12Cd", "elsewhere/.f.mpg.vidmend-Ab12Cd", false},
  };
  std::string journal;
  for (const auto& c : cases) {
    WriteFile(scratch_ / c.file, "bytes");
    journal += std::string(c.entry) + '\0';
  }
  ASSERT_EQ(::symlink((scratch_ / "elsewhere").c_str(), (target_ + "/away").c_str()), 0);
  const std::string absolute = scratch_ / "elsewhere/.d.mpg.vidmend-Ab12Cd";
  WriteFile(absolute, "bytes");
  journal += absolute + '\0';
  // A torn last entry, cut short by a crash, is no entry.
  WriteFile(target_ + "/.e.mpg.vidmend-Ab12Cd", "bytes");
  journal += ".e.mpg.vidmend-Ab12Cd";
  WriteFile(journal_, journal);

  TempJournal().SweepIn(target_ + "/");

  for (const auto& c : cases) EXPECT_EQ(Exists(scratch_ / c.file), !c.goes) << c.entry;
  EXPECT_TRUE(Exists(absolute));
  EXPECT_TRUE(Exists(target_ + "/.e.mpg.vidmend-Ab12Cd"));
  EXPECT_FALSE(Exists(journal_));  // nothing left to list
}

TEST_F(TempJournalTest, LiveTemporaryAndItsEntryStay) {
  const std::string live = target_ + "/.a.mpg.vidmend-Ab12Cd";
  const std::string stale = target_ + "/sub/.b.mpg.vidmend-Cd34Ef";
  WriteFile(live, "being written");
  WriteFile(stale, "left by a killed run");
  TempJournal journal;
  journal.SweepIn(target_);
  for (const std::string& path : {live, stale}) {
    JournalLock lock;
    ASSERT_TRUE(journal.Add(path, lock));
  }
  const int writer = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  TempJournal().SweepIn(target_);
  EXPECT_TRUE(Exists(live));
  EXPECT_FALSE(Exists(stale));
  EXPECT_EQ(ReadFile(journal_), std::string(".a.mpg.vidmend-Ab12Cd") + '\0');

  close(writer);
  TempJournal().SweepIn(target_);
  EXPECT_FALSE(Exists(live));
  EXPECT_FALSE(Exists(journal_));
}

TEST_F(TempJournalTest, TemporaryOutsideTheTargetIsNotListed) {
  testing::MakeFolders(target_);
  TempJournal journal;
  JournalLock lock;
  EXPECT_TRUE(journal.Add(scratch_ / ".a.mpg.vidmend-Ab12Cd", lock));  // no target yet
  journal.SweepIn(target_);
  EXPECT_TRUE(journal.Add(scratch_ / "targetx/.a.mpg.vidmend-Ab12Cd", lock));
  EXPECT_FALSE(Exists(journal_));
  ASSERT_EQ(chmod(target_.c_str(), 0555), 0);
  if (geteuid() != 0) {
    // A journal that cannot be written refuses the temporary: none goes unlisted.
    EXPECT_FALSE(journal.Add(target_ + "/.a.mpg.vidmend-Ab12Cd", lock));
    EXPECT_EQ(errno, EACCES);
  }
  chmod(target_.c_str(), 0755);
}

}  // namespace
}  // namespace vidmend
