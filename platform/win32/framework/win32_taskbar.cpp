// The taskbar button of a window: its progress and its flashing.
#include <windows.h>
#include <shobjidl.h>

#include "win32_calls.h"

namespace framework::win32 {
namespace {

TBPFLAG ProgressFlag(TaskbarState state) {
  switch (state) {
    case TaskbarState::Normal: return TBPF_NORMAL;
    case TaskbarState::Paused: return TBPF_PAUSED;
    case TaskbarState::Error: return TBPF_ERROR;
    case TaskbarState::None: break;
  }
  return TBPF_NOPROGRESS;
}

}  // namespace

void ShowTaskbarProgress(Window window, TaskbarState state, int percent) {
  if (window == nullptr) return;
  // The taskbar object is made and let go within this call; where COM or the
  // taskbar is missing, the button shows nothing.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ITaskbarList3* taskbar = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar)))) {
    if (SUCCEEDED(taskbar->HrInit())) {
      taskbar->SetProgressState(window, ProgressFlag(state));
      if (state != TaskbarState::None) {
        taskbar->SetProgressValue(window, static_cast<ULONGLONG>(percent < 0 ? 0 : percent), 100);
      }
    }
    taskbar->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

bool IsForeground(Window window) { return window != nullptr && GetForegroundWindow() == window; }

void FlashTaskbarButton(Window window) {
  if (window == nullptr) return;
  FLASHWINFO flash = {};
  flash.cbSize = sizeof flash;
  flash.hwnd = window;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;  // until the window comes to the front
  FlashWindowEx(&flash);
}

}  // namespace framework::win32
