// Message boxes: the system's own.
#include "backend.h"
#include "win32_calls.h"

int framework::ShowSystemMessageBox(HWND owner, const char* text, const char* caption,
                                    UINT type) {
  return win32::ShowMessageBox(owner, text, caption, type);
}
