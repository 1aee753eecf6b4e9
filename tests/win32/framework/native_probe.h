// What the tests ask the system directly, behind plain types: the framework's
// headers and the system's cannot meet in one file.
#pragma once

#include <string>
#include <vector>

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

// The static texts of a dialog that hold a text, each text's extent in the
// control's font, measured as the system draws it, and a window's width.
std::vector<Window> StaticTexts(Window dialog);
std::string TextOf(Window window);
int TextExtent(Window window);
int Width(Window window);

// Whether the shell's auto-complete works here (Wine's is a stub); and whether,
// after these keys typed into an edit, a visible suggestion list is shown.
bool ShellCompletesFolders();
bool SuggestsAfterTyping(Window edit, const std::string& keys);

// Drops these paths (UTF-8) on a window as Explorer does, with WM_DROPFILES.
void DropPaths(Window window, const std::vector<std::string>& paths);
// A new empty folder in the temporary folder, and files and folders in it;
// UTF-8 paths.
std::string NewScratchFolder(const std::string& name);
bool MakeFolder(const std::string& path);
bool MakeFile(const std::string& path);

bool HasDialogResource(int id);
std::string StringResource(int id);
// A text of this program's version record, or "<none>".
std::string VersionText(const char* name);
std::string FixedFileVersion();
unsigned AnsiCodePage();
bool RunningUnderWine();

}  // namespace probe
