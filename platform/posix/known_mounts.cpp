/*
 * Answers device lookups from a cached mount table, rereading it on a miss while allowed.
 */
#include "known_mounts.h"

namespace vidmend {

const MountEntry* KnownMounts::Of(unsigned major, unsigned minor) {
  const MountEntry* mount = FindMount(mounts_, major, minor);
  if (mount != nullptr || !mayReread_) return mount;
  mayReread_ = false;
  // Replacing mounts_ ends the validity of any entry pointer returned before.
  mounts_ = ParseMountInfo(readTable_());
  return FindMount(mounts_, major, minor);
}

}  // namespace vidmend
