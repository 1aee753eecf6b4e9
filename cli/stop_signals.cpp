#include "stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "pending_temporaries.h"

namespace vidmend::cli {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_finished = 0;

// The shared part of every handler: the first request is noted, the second
// ends the program at once.
void OnStopRequest(int signal) {
  if (g_stopSignal != 0) {
    RemoveTemporariesInProgress();
    std::_Exit(128 + signal);
  }
  g_stopSignal = signal;
  TellHostToStop();
}

#ifdef _WIN32
// Windows runs this on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: OnStopRequest(SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: OnStopRequest(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
      // The process ends when this returns: give the pass time to remove its
      // unfinished copy first (Windows allows about five seconds).
      OnStopRequest(SIGTERM);
      for (int waited = 0; waited < 4000 && !g_finished; waited += 50) Sleep(50);
      return TRUE;
    default: return FALSE;
  }
}
#endif

}  // namespace

#ifdef _WIN32
void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void IgnoreBrokenPipeSignal() {}

void IgnoreFileSizeLimitSignal() {}

void EndAsBrokenPipe() { std::_Exit(128 + 13); }
#else
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read for an answer returns
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void EndAsBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}
#endif

int StopSignal() { return g_stopSignal; }

void MarkFinished() { g_finished = 1; }

}  // namespace vidmend::cli
