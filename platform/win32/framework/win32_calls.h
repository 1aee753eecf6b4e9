// The Win32 user-interface calls that the framework backend makes, behind
// names and types of their own. The framework's headers give IDOK, WM_PAINT,
// MessageBoxA and friends their own C++ definitions, and the system headers
// make macros of those names; so no file includes both, and the backend's
// files reach the system through this header alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
struct HICON__;
struct HDC__;
struct HMENU__;

namespace framework::win32 {

using Window = HWND__*;
using Icon = HICON__*;
using Dc = HDC__*;
using Menu = HMENU__*;

// Called for every message of a dialog made below. Sets handled when the
// message was taken; the result then goes back to the system.
using DialogHandler = std::intptr_t (*)(void* owner, Window window, unsigned message,
                                        std::uintptr_t wParam, std::intptr_t lParam,
                                        bool& handled);

// The message numbers the handler cares for, as the system numbers them.
inline constexpr unsigned kInitDialog = 0x0110;  // WM_INITDIALOG
inline constexpr unsigned kNcDestroy = 0x0082;   // WM_NCDESTROY

// Dialogs from the program's dialog resources.
std::intptr_t RunModalDialog(int templateId, Window parent, DialogHandler handler, void* owner);
Window CreateModelessDialog(int templateId, Window parent, DialogHandler handler, void* owner);
void EndModalDialog(Window dialog, int result);
void DestroyWindow(Window window);
void ShowWindow(Window window);

// Controls and windows.
Window DialogItem(Window dialog, int id);
std::string WindowText(Window window);
void SetText(Window window, const char* text);
void PaintNow(Window window);
bool IsButtonChecked(Window dialog, int id);
void CheckButton(Window dialog, int id, bool checked);
bool IsMinimized(Window window);
void ClientSize(Window window, int& width, int& height);
std::intptr_t SendToWindow(Window window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam);
std::intptr_t DefaultHandling(Window window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam);
void SetWindowIcon(Window window, Icon icon, bool big);
void ProcessPaintMessages();

// Static texts: the left-aligned ones that hold a text, the width of a
// text in its font, and widening those that their boxes would cut.
std::vector<Window> StaticTexts(Window dialog);
int TextWidth(Window label);
void WidenCutLabels(Window dialog);

// An edit control that completes folder paths and takes a dropped folder.
bool MakeFolderField(Window edit);

// List boxes of combo boxes.
int ComboSelection(Window combo);
int SelectComboItem(Window combo, int index);
int ComboCount(Window combo);
int AddComboItem(Window combo, const char* text);

// The window menu.
Menu WindowMenu(Window window, bool revert);
bool AppendMenuItem(Menu menu, unsigned flags, std::uintptr_t id, const char* text);

// Painting.
struct PaintState;
PaintState* BeginPaint(Window window, Dc& dc);
void EndPaint(PaintState* state);
bool DrawIcon(Dc dc, int x, int y, Icon icon);

// The taskbar button: progress (percent 0 to 100) and flashing until the
// window comes to the front.
enum class TaskbarState { None, Normal, Paused, Error };
void ShowTaskbarProgress(Window window, TaskbarState state, int percent);
bool IsForeground(Window window);
void FlashTaskbarButton(Window window);

// Resources, message boxes and the rest.
Icon LoadProgramIcon(unsigned id);
int ShowMessageBox(Window owner, const char* text, const char* caption, unsigned type);
int SystemMetric(int index);
void InitCommonControls();

}  // namespace framework::win32
