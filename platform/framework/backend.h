// What each backend of the framework provides to its backend-neutral parts,
// beside the private members of the classes that each backend defines.
#pragma once

#include "win_types.h"

namespace framework {

// The control with the id in a dialog, or nullptr where there is none.
HWND DialogControl(HWND dialog, int id);

// The host's handling of a message that neither a map entry nor the
// framework takes; 0 where the host has none.
LRESULT DefaultWindowHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows a modal message box and returns the id of the button that ended it.
// The text and caption are never null.
int ShowSystemMessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace framework
