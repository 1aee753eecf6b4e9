/*
 * Starts vidmend-cli as a child with the fault injector preloaded, and hands the injector its
 * settings through environment variables. TraceCalls runs once with a trace file and reads it back
 * as FileCalls, numbered in call order. RunWithFault names the call to fault by that number, or,
 * for a transfer fault, by its number among transfers alone. RunPlain loads the injector with no
 * settings. All three go through RunToEnd, which kills a child that outlives kHangLimit.
 */
#include "injected_run.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vidmend::testing {
namespace {

// The sanitizer runtime asks to come first among the loaded libraries; the
// injector goes before it, and the sanitizer's own interceptors then see the
// calls the injector passes on.
std::string SanitizerOptions() {
  const char* inherited = std::getenv("ASAN_OPTIONS");
  // The parent's ASAN_OPTIONS are kept, with ":" only between text already there and the added
  // option: "detect_leaks=0" gives "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0", and
  // unset or empty gives "ASAN_OPTIONS=verify_asan_link_order=0".
  return std::string("ASAN_OPTIONS=") + (inherited != nullptr ? inherited : "") +
         (inherited != nullptr && *inherited != '\0' ? ":" : "") + "verify_asan_link_order=0";
}

CliResult RunToEnd(const ProgramRun& run, std::vector<std::string> injection,
                   const std::string& captureFolder) {
  CliStart start;
  start.environment = run.environment;
  start.environment.push_back("LD_PRELOAD=" VIDMEND_FAULT_INJECTOR);
  start.environment.push_back(SanitizerOptions());
  start.environment.insert(start.environment.end(), injection.begin(), injection.end());
  CliProcess child(run.arguments, captureFolder, start);
  // A hanging child is killed, so one case cannot stall the whole walk.
  if (!child.Wait(kHangLimit)) child.Kill(SIGKILL);
  return child.Result();
}

}  // namespace

TracedRun TraceCalls(const ProgramRun& run, const std::string& captureFolder) {
  const std::string tracePath = captureFolder + "/calls.txt";
  TracedRun traced;
  traced.result = RunToEnd(run, {"VIDMEND_FAULT_TRACE=" + tracePath}, captureFolder);
  std::vector<FileCall>& calls = traced.calls;
  std::ifstream trace(tracePath);
  // Each line holds a number, a function and an argument; the argument is the rest of the line
  // after the spaces, so a path with spaces stays whole.
  for (std::string line; std::getline(trace, line);) {
    std::istringstream fields(line);
    FileCall call;
    fields >> call.number >> call.function;
    std::getline(fields >> std::ws, call.argument);
    calls.push_back(call);
  }
  return traced;
}

CliResult RunWithFault(const ProgramRun& run, const Fault& fault,
                       const std::string& captureFolder) {
  // Limiting the injector to the transfer functions makes VIDMEND_FAULT_AT count transfers alone,
  // so the fault meets the nth transfer.
  if (fault.transferNumber != 0) {
    return RunToEnd(run,
                    {"VIDMEND_FAULT_FUNCTIONS=" + std::string(kTransferFunctions),
                     "VIDMEND_FAULT_AT=" + std::to_string(fault.transferNumber),
                     "VIDMEND_FAULT_ACTION=" + fault.action},
                    captureFolder);
  }
  return RunToEnd(run,
                  {"VIDMEND_FAULT_AT=" + std::to_string(fault.call.number),
                   "VIDMEND_FAULT_ACTION=" + fault.action},
                  captureFolder);
}

CliResult RunPlain(const ProgramRun& run, const std::string& captureFolder) {
  return RunToEnd(run, {}, captureFolder);
}

}  // namespace vidmend::testing
