// The order of a durable copy, read from the file calls of a whole run:
// a copy's time is set and flushed before it takes its name, and a folder
// the pass made has its parent flushed before a copy in it is reported.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "injected_run.h"

namespace vidmend::testing {

// Each place where the calls break that order, in words. foldersBefore are
// the folders that stood before the run (its mkdirs of them made nothing).
std::vector<std::string> DurableOrderBroken(const std::vector<FileCall>& calls,
                                            const std::set<std::string>& foldersBefore);

}  // namespace vidmend::testing
