// Dialogs of the framework on the Win32 dialog manager, made from the
// program's dialog resources; their messages go through the message maps.
#include "cdialog.h"
#include "win32_calls.h"

namespace ui = framework::win32;

namespace {

// Routes the dialog manager's messages to the CDialog passed as owner. WM_INITDIALOG stores the
// window handle before anything else, so that WidenCutLabels and OnInitDialog already find m_hWnd
// set. The four listed messages go through SendMessage to the message maps. WM_NCDESTROY only
// clears m_hWnd and leaves the message unhandled.
std::intptr_t HandleDialogMessage(void* owner, ui::Window window, unsigned message,
                                  std::uintptr_t wParam, std::intptr_t lParam, bool& handled) {
  auto* dialog = static_cast<CDialog*>(owner);
  switch (message) {
    case ui::kInitDialog:
      dialog->m_hWnd = window;
      ui::WidenCutLabels(window);
      handled = true;
      return dialog->OnInitDialog();
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_PAINT:
    case WM_QUERYDRAGICON:
      handled = true;
      return dialog->SendMessage(message, wParam, lParam);
    case ui::kNcDestroy:
      dialog->m_hWnd = nullptr;
      return 0;
    default:
      return 0;  // the dialog manager's own handling
  }
}

}  // namespace

bool CDialog::MakeWindow(HWND owner) {
  // An object that already has a window gets no second one.
  if (m_hWnd != nullptr) return false;
  ui::Window window =
      ui::CreateModelessDialog(static_cast<int>(m_templateId), owner, &HandleDialogMessage, this);
  return window != nullptr;
}

std::intptr_t CDialog::DoModal() {
  // -1 when this object already has a window.
  if (m_hWnd != nullptr) return -1;
  const std::intptr_t result = ui::RunModalDialog(
      static_cast<int>(m_templateId), OwnerWindow(m_pParentWnd), &HandleDialogMessage, this);
  // DialogBoxParam returns only once the window is gone, so m_hWnd is cleared here; DoModal or
  // Create may then run on the same object again.
  DetachChildren();
  m_hWnd = nullptr;
  return result;
}

BOOL CDialog::Create(CWnd* parent) {
  if (!MakeWindow(OwnerWindow(parent ? parent : m_pParentWnd))) return FALSE;
  ui::ShowWindow(m_hWnd);
  return TRUE;
}

void CDialog::DestroyWindow() {
  if (m_hWnd == nullptr) return;
  HWND window = m_hWnd;
  DetachChildren();
  ui::DestroyWindow(window);
  m_hWnd = nullptr;
}

void CDialog::EndDialog(int result) {
  if (m_hWnd != nullptr) ui::EndModalDialog(m_hWnd, result);
}
