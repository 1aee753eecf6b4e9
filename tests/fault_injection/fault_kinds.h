// Which faults are tried at a call, by the function it calls.
#pragma once

#include <vector>

#include "injected_run.h"

namespace vidmend::testing {

// A kill at every call; a failure with one of the errors the function can
// really give, taken in turn from call to call; and, for transfers, a short
// one and an interrupted one.
std::vector<Fault> FaultsAt(const FileCall& call);

// Whether the program may go on as if nothing happened: a transfer that moved
// fewer bytes, or a call interrupted by a signal, is no failure.
bool IsHarmless(const Fault& fault);

// Whether a failure of this call breaks what the run promises, so that the
// run must say so: a write, a flush, a time set, a name given.
bool MustBeReported(const Fault& fault);

}  // namespace vidmend::testing
