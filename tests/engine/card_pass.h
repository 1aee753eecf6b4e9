// The set-up of most copy-pass tests: a card and a target folder on a fake
// host, and the options of a pass from the one to the other.
#pragma once

#include <gtest/gtest.h>

#include "fake_host.h"
#include "vidmend.h"

namespace vidmend::testing {

inline void AddCardAndOut(FakeFileHost& files) {
  files.AddFolder("/card");
  files.AddFolder("/out");
}

inline CopyOptions CardToOut() {
  CopyOptions options;
  options.fromDirectory = "/card/";
  options.toDirectory = "/out/";
  options.fromExtension = "mpg";
  options.toExtension = "mpg";
  return options;
}

class CardPass : public ::testing::Test {
 protected:
  CardPass() { AddCardAndOut(files); }
  bool Run(const CopyChecks& checks = {}) {
    return CopyDirectory(Host{files, user}, options, checks);
  }

  FakeFileHost files;
  ScriptedUser user;
  CopyOptions options = CardToOut();
};

}  // namespace vidmend::testing
