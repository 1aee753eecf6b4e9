// A long task seen from outside the window: its progress on the window's
// taskbar button or dock entry, and a word to the user when it ends while
// they are busy elsewhere.
#pragma once

#include <string>

#include "cwnd.h"

namespace framework {

enum class TaskProgress {
  None,    // no progress shown
  Normal,  // under way
  Paused,  // waiting for the user
  Error,   // something went wrong
};

// Shows the state and percent (0 to 100) on the window's taskbar button or
// dock entry. Nothing happens where the desktop has no such place.
void ShowTaskProgress(CWnd& window, TaskProgress state, int percent);

// True when the window is the one that takes the user's input.
bool IsActiveWindow(const CWnd& window);

// Draws the user's eye to the window: a desktop notification with the title
// and text, or a flashing taskbar button.
void DrawAttention(CWnd& window, const std::string& title, const std::string& text);

}  // namespace framework
