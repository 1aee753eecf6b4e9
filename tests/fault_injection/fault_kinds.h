// Which faults are tried at a call, by the function it calls.
#pragma once

#include <string>
#include <vector>

#include "injected_run.h"

namespace vidmend::testing {

// At each call of a run: a failure with one of the errors its function can
// really give, taken in turn from call to call; for transfers, a short one
// or an interrupted one, in turn; and a kill wherever the files on disk differ from
// those at the kill before (after the first call, and after each call that
// may change a file, a name or a time).
std::vector<Fault> FaultsFor(const std::vector<FileCall>& calls);

// Whether the program may go on as if nothing happened: a transfer that moved
// fewer bytes, or a call interrupted by a signal, is no failure.
bool IsHarmless(const Fault& fault);

// Whether a failure of this call breaks what the run promises, so that the
// run must say so: a write, a flush, a time set, a name given.
bool MustBeReported(const Fault& fault);

// The system's text of the error a failure injects ("Input/output error");
// empty for a short transfer or a kill.
std::string ErrorText(const Fault& fault);

}  // namespace vidmend::testing
