// What a signal handler of a front end may touch: the flag that asks a run to
// stop, and the named temporary files of copies in progress. Everything here is
// async-signal-safe.
#pragma once

#include <csignal>

namespace vidmend {

// Set by a front end's signal handler; once set, reads and writes interrupted
// by a signal fail with EINTR instead of starting again.
volatile std::sig_atomic_t& StopFlag() noexcept;

// Removes every named temporary file of a copy in progress. May be called from
// a signal handler; the copies in progress then fail at their commit.
void RemovePendingTemporaries() noexcept;

// A temporary file that RemovePendingTemporaries() removes until it is
// forgotten. Returns its slot, or -1 where the path is too long or every slot
// is taken (the file then goes only with its copy).
int RememberTemporary(const char* path) noexcept;
void ForgetTemporary(int slot) noexcept;

}  // namespace vidmend
