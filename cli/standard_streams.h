// Descriptors 0, 1 and 2 as a program expects to find them.
#pragma once

namespace vidmend {

// Opens /dev/null on each of standard input, output and error that is closed,
// so that no file the program opens later takes its number and receives text
// meant for the terminal. Call it first thing, before anything opens a file.
void OpenClosedStandardStreams();

}  // namespace vidmend
