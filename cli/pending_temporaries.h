// What the file host lets a signal handler touch: its stop flag and the named
// temporary copies in progress.
#pragma once

#if __has_include("temp_registry.h")
#include "temp_registry.h"
#define VIDMEND_HAS_TEMP_REGISTRY 1
#endif

namespace vidmend::cli {

// Tells the host that the run is to stop, so that its reads and writes cut
// short by the signal end instead of starting again. Async-signal-safe.
inline void TellHostToStop() {
#ifdef VIDMEND_HAS_TEMP_REGISTRY
  vidmend::StopFlag() = 1;
#endif
}

// Removes every named temporary file of a copy in progress; safe to call from
// a signal handler. A no-op where copies have no name until they are committed.
inline void RemoveTemporariesInProgress() {
#ifdef VIDMEND_HAS_TEMP_REGISTRY
  vidmend::RemovePendingTemporaries();
#endif
}

}  // namespace vidmend::cli
