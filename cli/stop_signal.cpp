/*
 * Catches interrupt, termination and hang-up (console events on Windows) and only records, in one
 * atomic flag, that one came; CatchStopSignals installs the handler and StopSignalled reads the
 * flag.
 */
#include "stop_signal.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vidmend::cli {
namespace {

std::atomic<bool> stopSignalled{false};

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD) {
  stopSignalled = true;
  // TRUE marks the event as handled, so the default handler does not end the process.
  return TRUE;
}
#else
extern "C" void OnSignal(int) { stopSignalled = true; }
#endif

}  // namespace

void CatchStopSignals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

bool StopSignalled() { return stopSignalled; }

}  // namespace vidmend::cli
