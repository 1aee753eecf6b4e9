// Message boxes: the host's own, or the hook that tests put in their place.
#include <utility>

#include "backend.h"
#include "cwnd.h"
#include "framework_testing.h"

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
  const char* shownText = text ? text : "";
  const char* shownCaption = caption ? caption : "Error";
  if (Hook()) return Hook()({owner, shownText, shownCaption, type});
  return framework::ShowSystemMessageBox(owner, shownText, shownCaption, type);
}
