// The walk of a pass: which folders it enters and which entries it takes.
// The copy pass, the count made before it and the examination of recordings on
// disk all walk by these rules.
#pragma once

#include <set>
#include <string>

#include "host.h"

namespace vidmend {

struct WalkRules {
  std::string extension;  // files taken: "*." + extension, any case
  bool recursive = false;
  // Folders never entered, by identity (the target folder, say). The visitor
  // may add to it while the walk runs.
  std::set<std::string> excludedFolders;
};

// What a walk meets.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // An entry of folder whose name carries the extension and which is not
  // known to be special: a regular file, or a folder or an entry the host
  // could not tell (opening it shows what it is). False ends the walk.
  virtual bool Entry(const std::string& folder, const FindEntry& entry) = 0;
  // A FIFO, device, socket and the like that carries the extension.
  virtual void SpecialFile(const std::string& path) = 0;
  // A folder that could not be listed, or not to its end: what it listed
  // until then is walked all the same.
  virtual void FolderNotListed(const std::string& folder, ErrorCode code) = 0;
  // An entry whose kind the host could not examine: it may be a sub-folder
  // that the walk cannot enter.
  virtual void EntryNotExamined(const std::string& path, ErrorCode code) = 0;
  // After the entries of folder that carry the extension, before its
  // sub-folders.
  virtual void FolderWalked(const std::string& folder) { (void)folder; }
  // Asked before each entry; true ends the walk.
  virtual bool Stopped() { return false; }
};

// The entry named exactly name in folder (a path ending in a separator), as a
// search of its name delivers it: a search matches names without regard to
// letter case, so an entry of another spelling is passed over. False where
// there is none.
bool FindEntryNamed(FileHost& files, const std::string& folder, const std::string& name,
                    FindEntry& entry);

// Walks folder (a path ending in the host's separator): first the entries
// that carry the extension, then, when recursive, each sub-folder in turn,
// depth first, all of a sub-folder's tree before the next. Both come in the
// byte order of their names, whatever order the host lists them in. Names
// beginning with a full stop are passed over; a folder reached again through
// links, an excluded one, and one of a file system that holds no files are not
// entered. Returns false when the visitor ended the walk.
bool WalkFolders(FileHost& files, const std::string& folder, WalkRules& rules,
                 WalkVisitor& visitor);

}  // namespace vidmend
