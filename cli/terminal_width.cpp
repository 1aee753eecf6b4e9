/*
 * Reads the terminal's width in columns and tells when it may need reading again. On POSIX a
 * SIGWINCH handler sets a flag that TerminalSizeMayHaveChanged reads and clears; on Windows no
 * such signal exists, so every call reports a possible change and the width is read each time.
 */
#include "terminal_width.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace vidmend::cli {

#ifdef _WIN32
int TerminalWidth(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // A handle that is not a console, such as a redirected stream, gives 0.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  return info.dwSize.X;
}

void WatchTerminalSize() {}

bool TerminalSizeMayHaveChanged() { return true; }
#else
namespace {

// Starting at 1 makes the first check report a change, so the width is read once before any
// SIGWINCH.
volatile std::sig_atomic_t g_sizeChanged = 1;  // the first call reads the width

void OnSizeChange(int) { g_sizeChanged = 1; }

}  // namespace

int TerminalWidth(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void WatchTerminalSize() {
  struct sigaction action {};
  action.sa_handler = OnSizeChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a wait for an answer goes on
  sigaction(SIGWINCH, &action, nullptr);
}

bool TerminalSizeMayHaveChanged() {
  const bool changed = g_sizeChanged != 0;
  g_sizeChanged = 0;
  return changed;
}
#endif

}  // namespace vidmend::cli
