// What the tests ask the system directly, behind plain types: the framework's
// headers and the system's cannot meet in one file.
#pragma once

#include <string>

struct HWND__;

namespace probe {

using Window = HWND__*;

int MenuItemCount(Window window);
std::string MenuItemText(Window window, int position);
std::string ClassOf(Window window);
Window OwnerOf(Window window);
bool IsVisible(Window window);

// Sends as the system would: a button's click, a window-menu command.
void SendCommand(Window window, int id);
void PostCommand(Window window, int id);
void SendSysCommand(Window window, unsigned command);

bool HasDialogResource(int id);
std::string StringResource(int id);
// A text of this program's version record, or "<none>".
std::string VersionText(const char* name);
std::string FixedFileVersion();
unsigned AnsiCodePage();
bool RunningUnderWine();

}  // namespace probe
