// The width of the terminal the progress line is drawn on.
#pragma once

namespace vidmend::cli {

// Columns of the terminal (or console buffer) on fd; 0 where fd is none or
// its width cannot be told.
int TerminalWidth(int fd);

// Starts noting changes of the terminal's size (SIGWINCH on POSIX).
void WatchTerminalSize();

// True when the width may have changed since the last call: after a
// SIGWINCH on POSIX; always on Windows, which sends no such signal.
bool TerminalSizeMayHaveChanged();

}  // namespace vidmend::cli
