// Requests to stop from outside: SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C,
// Ctrl+Break and closing the console on Windows.
#pragma once

namespace vidmend::cli {

// Installs the handlers. The first request only sets a flag: the copy pass
// sees it at its next entry, chunk or question, removes its unfinished copy and
// ends. A second request ends the program at once, after removing any named
// temporary file still in progress. Interrupted system calls are not resumed,
// so a wait for an answer on the terminal ends too.
void InstallStopHandlers();

// The signal that asked the program to stop (Ctrl+C counts as SIGINT); 0 while
// none has.
int StopSignal();

// Ignores SIGPIPE, so that a reader that goes away shows as a failed write
// (EPIPE) that the program can end on in good order.
void IgnoreBrokenPipeSignal();

// Ignores SIGXFSZ, so that a copy beyond the process's file size limit fails
// as a write ("File too large", asked about as any other) instead of killing
// the program with its unfinished copy.
void IgnoreFileSizeLimitSignal();

// Ends the program as a write to a closed pipe does by default: killed by
// SIGPIPE, quietly. Where there is no such signal, exits with 128 + 13.
[[noreturn]] void EndAsBrokenPipe();

// Tells a console-close request waiting for the program to end that it has.
void MarkFinished();

}  // namespace vidmend::cli
