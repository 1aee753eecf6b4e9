// The temporary files in progress below a target folder, listed in a small
// hidden file at its top (".vidmend-temporaries"), so that the next run into
// that folder removes every one that a killed run left, in whatever folder
// below it, and not only those in the folders that it writes into.
#pragma once

#include <string>

namespace vidmend {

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
  // an empty journal goes.
  void SweepIn(const std::string& folder);

  // Puts tempPath in the journal and on disk before the file is created; the
  // journal stays locked as long as lock. True without listing where no folder
  // is set or tempPath lies outside it; false with errno where the journal
  // cannot be written.
  bool Add(const std::string& tempPath, JournalLock& lock);

  // The journal's path; empty where no folder is set.
  std::string Path() const;

 private:
  std::string folder_;  // without a final separator, save "/"
};

}  // namespace vidmend
