// Message boxes: the system's own, or the hook that tests put in their place.
#include <utility>

#include "cwnd.h"
#include "framework_testing.h"
#include "win32_calls.h"

namespace {
framework::MessageBoxHook& Hook() {
  static framework::MessageBoxHook hook;
  return hook;
}
}  // namespace

namespace framework {
void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
}  // namespace framework

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const char* shownCaption = caption ? caption : "Error";
  if (Hook()) return Hook()({owner, text ? text : "", shownCaption, type});
  return framework::win32::ShowMessageBox(owner, text ? text : "", shownCaption, type);
}
