// The mount table as last read. It is read again where a device is missing
// from it (a card mounted since), at most once per folder listing, so that a
// pass over many folders does not read it for each.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mount_table.h"

namespace vidmend {

class KnownMounts {
 public:
  explicit KnownMounts(std::function<std::string()> readTable)
      : readTable_(std::move(readTable)) {}

  // A new folder listing begins: a missing device may be looked up afresh.
  void AllowRereading() { mayReread_ = true; }

  // The mount of device major:minor, or null.
  const MountEntry* Of(unsigned major, unsigned minor);

 private:
  std::function<std::string()> readTable_;
  std::vector<MountEntry> mounts_;
  bool mayReread_ = true;
};

}  // namespace vidmend
