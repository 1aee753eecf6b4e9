/*
 * Carries out the backend's Win32 calls. Dialogs are built from the program's resources, and a
 * binding kept in the window's user slot passes each of their messages to a DialogHandler. The
 * rest are thin wrappers for controls, painting, menus, icons and message boxes; most of them take
 * a null window and give back a neutral value (empty text, -1, 0 or false) without calling the
 * system. A paint begins with BeginPaint, which allocates a PaintState, and that state must be
 * passed to EndPaint, which ends the paint and frees it.
 */
#include "win32_calls.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace framework::win32 {

namespace {

HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

// Ties a dialog window to its handler and owner; its address travels as the creation parameter and
// is then kept in DWLP_USER.
struct DialogBinding {
  DialogHandler handler;
  void* owner;
  bool deleteWithWindow;  // a modeless dialog's; a modal one's lives on the stack
};

// Keeps the binding in the dialog's user slot from WM_INITDIALOG on, and
// hands every message to the handler; what it does not take goes to the
// dialog manager's own handling.
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_INITDIALOG, WM_SETFONT for one, find no binding yet and get the
  // dialog manager's handling.
  auto* binding = reinterpret_cast<DialogBinding*>(GetWindowLongPtrA(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    binding = reinterpret_cast<DialogBinding*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(binding));
  }
  if (binding == nullptr) return FALSE;
  bool handled = false;
  const std::intptr_t result =
      binding->handler(binding->owner, window, message, wParam, lParam, handled);
  // The handler sees WM_NCDESTROY first; only then is the slot cleared, so no later message can
  // reach the freed binding. Only a modeless binding is on the heap and deleted here.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, DWLP_USER, 0);
    if (binding->deleteWithWindow) delete binding;
    return FALSE;
  }
  if (!handled) return FALSE;
  // A dialog procedure's return says only whether the message was handled, so most results go
  // through DWLP_MSGRESULT; the system reads the result of WM_INITDIALOG and WM_QUERYDRAGICON from
  // the return itself.
  switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
      return static_cast<INT_PTR>(result);  // these go back directly
    default:
      SetWindowLongPtrA(window, DWLP_MSGRESULT, static_cast<LONG_PTR>(result));
      return TRUE;
  }
}

}  // namespace

std::intptr_t RunModalDialog(int templateId, Window parent, DialogHandler handler, void* owner) {
  // The binding lives on this stack frame, which outlasts the dialog because DialogBoxParam
  // returns only after the window is destroyed.
  DialogBinding binding{handler, owner, false};
  return DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(templateId), parent,
                         DialogProcedure, reinterpret_cast<LPARAM>(&binding));
}

Window CreateModelessDialog(int templateId, Window parent, DialogHandler handler, void* owner) {
  auto* binding = new DialogBinding{handler, owner, true};
  HWND window = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(templateId), parent,
                                   DialogProcedure, reinterpret_cast<LPARAM>(binding));
  if (window == nullptr) delete binding;
  return window;
}

void EndModalDialog(Window dialog, int result) { ::EndDialog(dialog, result); }
void DestroyWindow(Window window) { ::DestroyWindow(window); }
void ShowWindow(Window window) { ::ShowWindow(window, SW_SHOW); }

Window DialogItem(Window dialog, int id) { return dialog ? ::GetDlgItem(dialog, id) : nullptr; }

std::string WindowText(Window window) {
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthA(window);
  // Room for the terminator plus one spare character. The string is sized by the count actually
  // copied, so a text that shrank in between yields only what was copied.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 2);
  const int copied = GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void SetText(Window window, const char* text) {
  if (window != nullptr) ::SetWindowTextA(window, text ? text : "");
}

void PaintNow(Window window) {
  if (window == nullptr) return;
  // Static controls paint their parent's background too.
  HWND parent = GetParent(window);
  if (parent != nullptr) {
    RECT area;
    GetWindowRect(window, &area);
    // Both corners of the screen rectangle are mapped into the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    // RDW_ALLCHILDREN repaints the control along with the parent's area, and RDW_UPDATENOW paints
    // before the call returns instead of waiting for a later WM_PAINT.
    RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  } else {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

bool IsButtonChecked(Window dialog, int id) {
  return dialog != nullptr && ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void CheckButton(Window dialog, int id, bool checked) {
  if (dialog != nullptr) ::CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsMinimized(Window window) { return window != nullptr && ::IsIconic(window); }

void ClientSize(Window window, int& width, int& height) {
  RECT area{};
  if (window != nullptr) ::GetClientRect(window, &area);
  // With a null window the size comes out as 0 by 0.
  width = area.right - area.left;
  height = area.bottom - area.top;
}

std::intptr_t SendToWindow(Window window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  return ::SendMessageA(window, message, wParam, lParam);
}

std::intptr_t DefaultHandling(Window window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  if (window == nullptr) return 0;
  // The window procedure's default, not the dialog manager's: that one would
  // hand the message back to the dialog.
  return ::DefWindowProcA(window, message, wParam, lParam);
}

void SetWindowIcon(Window window, Icon icon, bool big) {
  if (window != nullptr) {
    ::SendMessageA(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

void ProcessPaintMessages() {
  MSG message;
  // Only WM_PAINT is taken from the queue, so windows repaint while input and every other message
  // stay queued.
  while (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
}

int ComboSelection(Window combo) {
  return combo ? static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0)) : -1;
}

int ComboCount(Window combo) {
  return combo ? static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0)) : 0;
}

int SelectComboItem(Window combo, int index) {
  if (combo == nullptr) return -1;
  // An index past the end clears the selection, as -1 does (Windows does so
  // for both; some versions of Wine keep the old selection).
  if (index < 0 || index >= ComboCount(combo)) index = -1;
  // CB_SETCURSEL gives back the new index, or CB_ERR (-1) when the selection was cleared.
  return static_cast<int>(::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int AddComboItem(Window combo, const char* text) {
  return combo ? static_cast<int>(::SendMessageA(combo, CB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(text ? text : "")))
               : -1;
}

Menu WindowMenu(Window window, bool revert) {
  return window ? ::GetSystemMenu(window, revert ? TRUE : FALSE) : nullptr;
}

bool AppendMenuItem(Menu menu, unsigned flags, std::uintptr_t id, const char* text) {
  return menu != nullptr && ::AppendMenuA(menu, flags, id, text);
}

struct PaintState {
  HWND window;
  PAINTSTRUCT paint;
};

PaintState* BeginPaint(Window window, Dc& dc) {
  // dc is null whenever no paint began. The state returned must reach EndPaint, which ends the
  // paint and deletes the state.
  dc = nullptr;
  if (window == nullptr) return nullptr;
  auto* state = new PaintState{window, {}};
  dc = ::BeginPaint(window, &state->paint);
  return state;
}

void EndPaint(PaintState* state) {
  if (state == nullptr) return;
  ::EndPaint(state->window, &state->paint);
  delete state;
}

bool DrawIcon(Dc dc, int x, int y, Icon icon) {
  return dc != nullptr && icon != nullptr && ::DrawIcon(dc, x, y, icon);
}

Icon LoadProgramIcon(unsigned id) {
  return ::LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(id));
}

int ShowMessageBox(Window owner, const char* text, const char* caption, unsigned type) {
  return ::MessageBoxA(owner, text, caption, type);
}

int SystemMetric(int index) { return ::GetSystemMetrics(index); }

void InitCommonControls() { ::InitCommonControls(); }

}  // namespace framework::win32
