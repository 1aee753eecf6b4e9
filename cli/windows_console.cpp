/*
 * Sets the console's output code page to UTF-8, nothing more.
 */
#include "windows_console.h"

#include <windows.h>

namespace vidmend::cli {

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace vidmend::cli
