// Widening the static texts of a new dialog whose text the dialog font makes
// wider than their boxes (Wine's fonts do, and so do large-font settings).
#include <windows.h>

#include <string>
#include <vector>

#include "label_fit.h"
#include "win32_calls.h"

namespace framework::win32 {

namespace {

// Only static controls of the plain left-aligned types count; centred, right-aligned, image and
// other static styles keep their layout.
bool IsLeftAlignedText(HWND control) {
  char className[16] = {};
  if (GetClassNameA(control, className, sizeof className) == 0 ||
      lstrcmpiA(className, "Static") != 0) {
    return false;
  }
  // The type bits under SS_TYPEMASK are values, not flags, so they are compared for equality.
  const LONG_PTR type = GetWindowLongPtrA(control, GWL_STYLE) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE;
}

// The control's rectangle in the dialog's client coordinates, the same space as the client
// rectangle passed to FittedLabelRight.
ControlBox BoxOf(HWND control, HWND dialog) {
  RECT area{};
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  return {area.left, area.top, area.right, area.bottom};
}

}  // namespace

// Measures the label's text as a single line in the label's own font, and 0 when no device context
// is at hand. SS_NOPREFIX decides whether '&' is measured as a character or as an underline
// marker, as the control draws it.
int TextWidth(Window label) {
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The text is cut to the count actually copied.
  text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), length + 1)));
  HDC dc = GetDC(label);
  if (dc == nullptr) return 0;
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT area{};
  UINT format = DT_CALCRECT | DT_SINGLELINE;
  if (GetWindowLongPtrA(label, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
  // The old font is put back before the context is released.
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  return area.right - area.left;
}

std::vector<Window> StaticTexts(Window dialog) {
  std::vector<Window> texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsLeftAlignedText(child) && GetWindowTextLengthW(child) > 0) texts.push_back(child);
  }
  return texts;
}

void WidenCutLabels(Window dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  // Each label is checked against the current boxes of every other child, labels widened in
  // earlier rounds included, and against the client's right edge.
  for (HWND label : StaticTexts(dialog)) {
    std::vector<ControlBox> others;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child != label) others.push_back(BoxOf(child, dialog));
    }
    const ControlBox box = BoxOf(label, dialog);
    const int right = FittedLabelRight(box, TextWidth(label), others, client.right);
    // Only a changed right edge resizes the label; its left, top and height stay.
    if (right != box.right) {
      SetWindowPos(label, nullptr, 0, 0, right - box.left, box.bottom - box.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

}  // namespace framework::win32
