// Ctrl+C and the like, caught so that a run can end between two steps instead
// of in the middle of one.
#pragma once

namespace vidmend::cli {

// From now on, an interrupt, termination or hang-up (Ctrl+C, Ctrl+Break or
// closing the console on Windows) only sets a flag.
void CatchStopSignals();

// True once one of them came.
bool StopSignalled();

}  // namespace vidmend::cli
