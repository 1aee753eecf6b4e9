// Named temporary copies still in progress, as the file host keeps them.
#pragma once

#if __has_include("temp_registry.h")
#include "temp_registry.h"
#define VIDMEND_HAS_TEMP_REGISTRY 1
#endif

namespace vidmend::cli {

// Removes every named temporary file of a copy in progress; safe to call from
// a signal handler. A no-op where copies have no name until they are committed.
inline void RemoveTemporariesInProgress() {
#ifdef VIDMEND_HAS_TEMP_REGISTRY
  vidmend::RemovePendingTemporaries();
#endif
}

}  // namespace vidmend::cli
