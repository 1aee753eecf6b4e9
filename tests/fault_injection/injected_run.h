// Runs of vidmend-cli with the fault injector preloaded: one run that lists
// every file call the program makes, and runs that fault one of those calls.
#pragma once

#include <string>
#include <vector>

#include "cli_process.h"

namespace vidmend::testing {

// One call of a file function, as the injector's trace lists it.
struct FileCall {
  long number = 0;  // from 1, in the order of the run
  std::string function;
  std::string argument;  // a path, or "fd=N"
};

// What the injector does at one call: an errno name ("EIO"), "short" or "kill".
struct Fault {
  FileCall call;
  std::string action;
  // For a transfer cut short or interrupted: its number among the run's
  // transfers alone, so that the fault meets a transfer even where writers
  // on threads of their own put the calls in another order; 0 for the others.
  long transferNumber = 0;
};

// The calls that move a file's bytes, as the injector names them.
inline constexpr const char* kTransferFunctions =
    "read,write,pread,pread64,pwrite,pwrite64,copy_file_range";

// A run of the program: its arguments and the variables it runs with.
struct ProgramRun {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
};

struct TracedRun {
  CliResult result;
  std::vector<FileCall> calls;
};

// A run of the program with nothing injected, and the calls it made.
TracedRun TraceCalls(const ProgramRun& run, const std::string& captureFolder);
// Runs the program with fault injected.
CliResult RunWithFault(const ProgramRun& run, const Fault& fault,
                       const std::string& captureFolder);
// Runs the program with the injector loaded and nothing injected.
CliResult RunPlain(const ProgramRun& run, const std::string& captureFolder);

}  // namespace vidmend::testing
