// What the file host lets a signal handler touch: its stop flag and the named
// temporary copies in progress.
#pragma once

#ifndef _WIN32
#include "temp_registry.h"
#endif

namespace vidmend::cli {

// Tells the host that the run is to stop, so that its reads and writes cut
// short by the signal end instead of starting again. Async-signal-safe.
inline void TellHostToStop() {
#ifndef _WIN32
  vidmend::StopFlag() = 1;
#endif
}

// Removes every named temporary file of a copy in progress; safe to call from
// a signal handler. Windows copies carry no name that outlives the program.
inline void RemoveTemporariesInProgress() {
#ifndef _WIN32
  vidmend::RemovePendingTemporaries();
#endif
}

}  // namespace vidmend::cli
