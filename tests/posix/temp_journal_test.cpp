// The journal of temporaries at the top of a target: what it lists goes only
// where it is a stale temporary of this user below the target, whatever else
// the journal holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// What stands in the place of the journal or of a temporary it lists but is
// no file of this user's (a link, a pipe, a folder) is never acted on and is
// told, with what it is; an entry told is dropped, so that it is told once.
TEST_F(TempJournalTest, WhatIsNotOursIsToldAndNeverActedOn) {
  const std::string outside = scratch_ / "outside";
  WriteFile(outside, std::string(".x.mpg.vidmend-Ab12Cd") + '\0');
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> told;  // relative to the target
    bool journalStays;
  };
  const std::string link = target_ + "/.a.mpg.vidmend-Ab12Cd";
  const std::string pipe = target_ + "/.b.mpg.vidmend-Cd34Ef";
  const Case cases[] = {
      {"journal a link", [&] { ASSERT_EQ(symlink(outside.c_str(), journal_.c_str()), 0); },
       {".vidmend-temporaries is a symbolic link"}, true},
      {"journal a pipe", [&] { ASSERT_EQ(mkfifo(journal_.c_str(), 0644), 0); },
       {".vidmend-temporaries is not a regular file"}, true},
      {"journal a folder", [&] { testing::MakeFolders(journal_); },
       {".vidmend-temporaries is a folder"}, true},
      {"entries a link to outside and a pipe",
       [&] {
         ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
         ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
         WriteFile(journal_, std::string(".a.mpg.vidmend-Ab12Cd") + '\0' +
                                 ".b.mpg.vidmend-Cd34Ef" + '\0');
       },
       {".a.mpg.vidmend-Ab12Cd is a symbolic link", ".b.mpg.vidmend-Cd34Ef is not a regular file"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target_);
    testing::MakeFolders(target_);
    c.make();
    const std::vector<std::string> before = testing::TreeOf(target_);

    TempJournal journal;
    EXPECT_EQ(journal.SweepIn(target_), 0);
    std::vector<std::string> told;
    for (const std::string& what : c.told) told.push_back(target_ + "/" + what);
    EXPECT_EQ(journal.NotOurs(), told);
    EXPECT_EQ(ReadFile(outside), std::string(".x.mpg.vidmend-Ab12Cd") + '\0');
    std::vector<std::string> after = before;
    if (!c.journalStays) after.erase(std::find(after.begin(), after.end(), ".vidmend-temporaries"));
    EXPECT_EQ(testing::TreeOf(target_), after);

    EXPECT_EQ(journal.SweepIn(target_), 0);
    EXPECT_EQ(journal.NotOurs().empty(), !c.journalStays) << "told again";
  }
}

}  // namespace
}  // namespace vidmend
