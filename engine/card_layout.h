// Where a camcorder card keeps its recordings, told from the folders at its
// root: the folder to copy from and the extension to look for.
#pragma once

#include <optional>
#include <string>

#include "host.h"

namespace vidmend {

struct CardLayout {
  std::string recordingsFolder;  // under the card's root, without a closing separator
  std::string extension;         // of the recordings found; empty where none were
  bool copyFromSubDirs = false;  // the recordings lie in sub-folders of it
};

// The layout of the card whose root folder is root, or nothing where root
// holds none that this program knows:
//   PRIVATE/AVCHD/BDMV or AVCHD/BDMV, not empty: BDMV/STREAM, MTS;
//   SD_VIDEO, not empty: SD_VIDEO with its PRGnnn folders, MOD, TOD or mpg
//   (the root instead where an EXTMOV folder holds recordings too).
// Names match in any case, as on the card's FAT file system; the folder named
// is spelt as the card spells it. Where a card has several, the first that
// holds recordings wins, else the first.
std::optional<CardLayout> FindCardLayout(FileHost& files, const std::string& root);

}  // namespace vidmend
