// Task progress on the window's taskbar button (see win32_taskbar.cpp).
#include "task_progress.h"
#include "win32_calls.h"

namespace framework {
namespace {

win32::TaskbarState TaskbarStateOf(TaskProgress state) {
  switch (state) {
    case TaskProgress::Normal: return win32::TaskbarState::Normal;
    case TaskProgress::Paused: return win32::TaskbarState::Paused;
    case TaskProgress::Error: return win32::TaskbarState::Error;
    case TaskProgress::None: break;
  }
  return win32::TaskbarState::None;
}

}  // namespace

void ShowTaskProgress(CWnd& window, TaskProgress state, int percent) {
  win32::ShowTaskbarProgress(window.m_hWnd, TaskbarStateOf(state), percent);
}

bool IsActiveWindow(const CWnd& window) { return win32::IsForeground(window.m_hWnd); }

void DrawAttention(CWnd& window, const std::string& title, const std::string& text) {
  // The taskbar button flashes; the box at the end of the pass says the rest.
  (void)title;
  (void)text;
  win32::FlashTaskbarButton(window.m_hWnd);
}

}  // namespace framework
