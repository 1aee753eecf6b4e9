// The file host of a copy run that notes the folders it creates, so that a run
// stopped from outside can take back those it left empty.
#pragma once

#include <string>
#include <vector>

#include "native_file_host.h"

namespace vidmend::cli {

class FolderNotingHost : public NativeFileHost {
 public:
  bool MakeDirectory(const std::string& path) override;

  // Removes each folder this host created that is empty now, the last made
  // first; a folder that was there before is never touched, nor one that
  // holds anything.
  void RemoveEmptyFoldersMade();

 private:
  std::vector<std::string> made_;
};

}  // namespace vidmend::cli
