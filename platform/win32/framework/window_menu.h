// The link between a window's CMenu and its real window menu.
#pragma once

class CMenu;

namespace framework::win32 {
// Drops the link of a CMenu that is about to go.
void ForgetWindowMenu(const CMenu* menu);
}  // namespace framework::win32
