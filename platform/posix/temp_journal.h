// The temporary files in progress below a target folder, listed in a small
// hidden file at its top (".vidmend-temporaries"), so that the next run into
// that folder removes every one that a killed run left, in whatever folder
// below it, and not only those in the folders that it writes into.
#pragma once

#include <string>
#include <vector>

namespace vidmend {

// The journal's name in the target folder.
inline constexpr char kTempJournalName[] = ".vidmend-temporaries";

// Holds the journal locked while a temporary just listed is created and
// locked, so that no sweep drops the entry of a file not there yet.
class JournalLock {
 public:
  JournalLock() = default;
  ~JournalLock();
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;
  void Hold(int fd);

 private:
  int fd_ = -1;
};

class TempJournal {
 public:
  // Lists temporaries below folder from now on, and removes those it lists
  // that no live run holds; entries of files that are gone are dropped, and
  // an empty journal goes. Returns 0, or the error that kept the journal or
  // one of its temporaries from going (none kept for a live run counts).
  // A sweep that fails is tried once more, so that what a passing failure
  // kept is gone after all.
  int SweepIn(const std::string& folder);

  // What the last sweep met in the places of the journal and its temporaries
  // that is no file of this user's it may remove ("FOLDER/.vidmend-temporaries
  // is a symbolic link"): never removed, and never listed again, for the user
  // to remove by hand.
  const std::vector<std::string>& NotOurs() const { return notOurs_; }

  // Puts tempPath in the journal and on disk before the file is created; the
  // journal stays locked as long as lock. True without listing where no folder
  // is set or tempPath lies outside it; false with errno where the journal
  // cannot be written.
  bool Add(const std::string& tempPath, JournalLock& lock);

  // The journal's path; empty where no folder is set.
  std::string Path() const;

 private:
  // flushFailure gets the error of a removal of the journal that could not be
  // put on disk.
  int SweepOnce(const std::string& path, int& flushFailure);

  std::string folder_;  // without a final separator, save "/"
  std::vector<std::string> notOurs_;
};

}  // namespace vidmend
