// Dialogs of the framework on the Win32 dialog manager, made from the
// program's dialog resources; their messages go through the message maps.
#include "cdialog.h"
#include "cwinapp.h"
#include "resources.h"
#include "win32_calls.h"

namespace ui = framework::win32;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

std::intptr_t HandleDialogMessage(void* owner, ui::Window window, unsigned message,
                                  std::uintptr_t wParam, std::intptr_t lParam, bool& handled) {
  auto* dialog = static_cast<CDialog*>(owner);
  switch (message) {
    case ui::kInitDialog:
      dialog->m_hWnd = window;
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

// A dialog without a parent is owned by the main window, as a modal box is.
HWND OwnerFor(CDialog* dialog, CWnd* parent) {
  if (parent != nullptr) return parent->m_hWnd;
  CWnd* mainWindow = AfxGetMainWnd();
  if (mainWindow != dialog && mainWindow != nullptr) return mainWindow->m_hWnd;
  return nullptr;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() { DestroyWindow(); }

bool CDialog::MakeWindow(CWnd* parent) {
  if (m_hWnd != nullptr) return false;
  ui::Window window = ui::CreateModelessDialog(static_cast<int>(m_templateId),
                                               OwnerFor(this, parent), &HandleDialogMessage, this);
  return window != nullptr;
}

std::intptr_t CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  m_modal = true;
  const std::intptr_t result = ui::RunModalDialog(
      static_cast<int>(m_templateId), OwnerFor(this, m_pParentWnd), &HandleDialogMessage, this);
  m_modal = false;
  DetachChildren();
  m_hWnd = nullptr;
  return result;
}

BOOL CDialog::Create(CWnd* parent) {
  if (!MakeWindow(parent ? parent : m_pParentWnd)) return FALSE;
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

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  // The drop-down items of the template, from the same lines as the resource.
  if (const framework::DialogTemplate* dialogTemplate =
          framework::FindDialogTemplate(static_cast<int>(m_templateId))) {
    for (std::size_t i = 0; i < dialogTemplate->initItemCount; ++i) {
      const framework::InitItem& item = dialogTemplate->initItems[i];
      CComboBox list;
      if (list.Attach(ui::DialogItem(m_hWnd, item.controlId))) {
        list.AddString(item.text);
        list.Detach();
      }
    }
  }
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* pDX) { (void)pDX; }

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnPaint() { DefWindowProc(WM_PAINT, 0, 0); }
