// vidmend-cli --check and --repair: the recordings already on disk, examined
// and mended in place, one line per file and a summary.
#pragma once

#include "check_repair_line.h"
#include "output_stream.h"

namespace vidmend::cli {

enum CheckRepairExit {
  kNothingToRepair = 0,  // --check: nothing needs repair; --repair: all mended
  kSomeFailed = 3,       // some file or folder could not be examined or repaired
  kSomeNeedRepair = 4,   // --check (and --repair -n): some file needs repair
};

// Runs the examination on this platform's files, writing to out (results)
// and err (notices); returns the exit status.
int RunCheckOrRepair(const CheckRepairLine& line, OutputStream& out, OutputStream& err);

}  // namespace vidmend::cli
