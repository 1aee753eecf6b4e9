// What must hold after any run of a faulted pass, however it ended.
#pragma once

#include <string>
#include <vector>

#include "fault_passes.h"
#include "injected_run.h"

namespace vidmend::testing {

// How a run is looked at.
enum class RunKind {
  Faulted,  // a fault was injected at one call
  Killed,   // the injector killed the program, or the power was cut
  Rerun,    // the plain run after a kill: it must finish the pass
};

// How a promise broken by a file of the program's own left behind begins.
inline constexpr char kLeftBehind[] = "left behind: ";

// Each broken promise of the run, in words; empty when all hold.
//  - the sources are as they were;
//  - every name in the written folder holds a whole copy (or the file as it
//    was) with its recording time, and no file that stood there is gone; a
//    file mended in place whose time is not yet back has it kept beside it;
//  - a run that ended left no temporary (no dot-name) behind; a repair that
//    failed may keep a hidden record for the next run, the rerun may not;
//  - exit 0 only when the pass did all, and never after a failure it must
//    have seen; a short or interrupted transfer is no failure;
//  - a run that fails after an injected error gives the system's text of it;
//  - the checksum list holds whole lines, each the hash of a copy; after
//    exit 0 (a rerun's too) it lists every copy.
std::vector<std::string> BrokenPromises(const PassSetup& setup, const Fault& fault,
                                        const CliResult& result, RunKind kind);

}  // namespace vidmend::testing
