// Hooks for tests of code written against the framework.
#pragma once

#include <functional>
#include <string>

#include "win_types.h"

namespace framework {

struct MessageBoxCall {
  HWND owner;  // nullptr for an unowned box
  std::string text;
  std::string caption;
  UINT type;
};

// While set, every message box goes to the hook, which returns the button id,
// instead of being shown. An empty function restores real boxes.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace framework
